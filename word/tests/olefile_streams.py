"""Prints, as JSON, what olefile finds in a compound file: stream sizes, the root's class id and
the ProgID of the CompObj stream. olefile raises on a malformed container (FAT, DIFAT, directory)."""
import json
import sys

import olefile

ole = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)
streams = {"/".join(path): ole.get_size("/".join(path)) for path in ole.listdir()}
word_class = ""
if ole.exists("\x01CompObj"):
    data = ole.openstream("\x01CompObj").read()
    strings = []
    at = 28
    for _ in range(3):
        length = int.from_bytes(data[at:at + 4], "little")
        strings.append(data[at + 4:at + 4 + length].rstrip(b"\0").decode("ascii"))
        at += 4 + length
    word_class = strings[2]
print(json.dumps({"streams": streams, "rootClsid": ole.root.clsid, "wordClass": word_class}))
