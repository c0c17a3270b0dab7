#!/usr/bin/env python3
"""Writes store/PqLibrary.cpp: a definition of each function libpq-fe.h declares, calling the
function of that name in libpq loaded on first use (see the file's heading).

    tools/scripts/pq-functions.py [/usr/include/postgresql/libpq-fe.h] > store/PqLibrary.cpp
"""
import re
import sys

HEADING = '''// libpq, loaded when the first server connection is made rather than at program start: a desk on
// a register file then never maps libpq nor what it pulls in (OpenSSL, Kerberos, LDAP, GnuTLS,
// about 5 MiB of a window's memory). Each function of libpq-fe.h is defined here, with libpq's
// own signature, and calls the function of that name in the library loaded on first use; the
// store's server code calls libpq as written. Generated from libpq-fe.h (PostgreSQL 15) by
// tools/scripts/pq-functions.py: made anew when a newer libpq-fe.h adds functions.
//
// A system without libpq refuses the first server call with a message naming the library, and a
// register file works as before.
#include "platform/SharedLibrary.h"
#include "store/Error.h"

#include <libpq-fe.h>

namespace {

const Platform::SharedLibrary &libpq()
{
#if defined(_WIN32)
    static const Platform::SharedLibrary library({"libpq.dll"});
#elif defined(__APPLE__)
    static const Platform::SharedLibrary library({"libpq.5.dylib"});
#else
    static const Platform::SharedLibrary library({"libpq.so.5"});
#endif
    return library;
}

template <typename Fn> Fn resolved(const char *name)
{
    const Platform::SharedLibrary &library = libpq();
    if (!library.loaded())
        throw Store::Error(Store::ErrorNumber::ProviderError,
                           "Не удалось загрузить библиотеку клиента PostgreSQL (" + library.error() +
                               "); без неё программа не может работать с сервером. Установите её (в Debian — пакет libpq5).",
                           "Kerlan.Store");
    void *const address = library.resolve(name);
    if (!address)
        throw Store::Error(Store::ErrorNumber::ProviderError,
                           std::string("В библиотеке клиента PostgreSQL нет функции ") + name +
                               ": она старше, чем нужно программе (нужна версия 14 или новее).",
                           "Kerlan.Store");
    return reinterpret_cast<Fn>(address);
}

} // namespace

extern "C" {

'''


def main():
    header = sys.argv[1] if len(sys.argv) > 1 else '/usr/include/postgresql/libpq-fe.h'
    text = re.sub(r'/\*.*?\*/', '', open(header, encoding='utf-8').read(), flags=re.S)
    declarations = re.findall(r'extern\s+([^;(]*?)\b(PQ\w+|lo_\w+|pg_\w+)\s*\(([^;]*?)\)\s*;', text, flags=re.S)
    out = [HEADING]
    for result, name, params in declarations:
        result = ' '.join(result.split())
        params = ' '.join(params.split())
        args = '' if params == 'void' else ', '.join(re.search(r'(\w+)\s*$', p.strip()).group(1)
                                                     for p in params.split(','))
        give = '' if result == 'void' else 'return '
        space = '' if result.endswith('*') else ' '
        out.append(f'{result}{space}{name}({params})\n{{\n'
                   f'    static const auto fn = resolved<decltype(&::{name})>("{name}");\n'
                   f'    {give}fn({args});\n}}\n\n')
    out.append('} // extern "C"\n')
    sys.stdout.write(''.join(out).replace('}\n\n} // extern', '}\n\n} // extern'))


if __name__ == '__main__':
    main()
