#!/usr/bin/env python3
"""The paragraphs of export_bench's 30,000-line order written with python-docx, for the comparison
the export benchmark's figures are read against: the same headings, numbered lines and formatting
(sizes, bold, alignment, keep-with-next), built and saved, timed as medians of REPEAT runs.

Usage: python3 export/bench/python_docx_reference.py [LINES] [REPEAT]   (needs python3-docx)
"""
import statistics
import sys
import tempfile
import time
from pathlib import Path

from docx import Document
from docx.enum.text import WD_ALIGN_PARAGRAPH
from docx.shared import Pt

FACULTIES = {1: "Филологический", 2: "Экономический", 3: "Юридический"}
SPECS = [(11, 1, "050301", "Русский язык и литература"), (12, 1, "030601", "Журналистика"),
         (21, 2, "080105", "Финансы и кредит"), (22, 2, "080109", "Бухгалтерский учёт"),
         (31, 3, "030501", "Юриспруденция")]
OTDELS = {1: "рус", 2: "кырг"}


def groups(lines):
    """The export's rows in its order: faculty, specialty, department, applicant number."""
    rows = []
    for i in range(1, lines + 1):
        spec = SPECS[(i - 1) % 5]
        rows.append((spec[1], spec[0], 1 + (i - 1) % 2, i, spec))
    rows.sort()
    return rows


def paragraph(doc, text, size, align=WD_ALIGN_PARAGRAPH.LEFT, bold=False, keep=False):
    p = doc.add_paragraph()
    run = p.add_run(text)
    run.font.size = Pt(size)
    run.bold = bold or None
    p.alignment = align
    if keep:
        p.paragraph_format.keep_with_next = True


def write(rows, path):
    doc = Document()
    for _ in range(5):
        paragraph(doc, "", 14)
    paragraph(doc, "на первый курс следующих абитуриентов:", 14)
    key = None
    number = 0
    for fac, spec_code, otdel, i, spec in rows:
        if key is None or key[0] != fac:
            paragraph(doc, "", 14, WD_ALIGN_PARAGRAPH.CENTER, True, True)
            paragraph(doc, FACULTIES[fac], 14, WD_ALIGN_PARAGRAPH.CENTER, True, True)
        if key is None or key[:2] != (fac, spec_code):
            paragraph(doc, "", 12, keep=True)
            paragraph(doc, f"Специальность: {spec[2]}    {spec[3]}", 12, keep=True)
        if key is None or key != (fac, spec_code, otdel):
            paragraph(doc, "", 12, keep=True)
            paragraph(doc, f"{OTDELS[otdel]} отделение", 12, keep=True)
            paragraph(doc, "", 12, keep=True)
            number = 0
        key = (fac, spec_code, otdel)
        number += 1
        paragraph(doc, f"{number}. Фамилия{i} Имя{i} Отчество{i}          {min(100 + i, 32767)}", 12)
    paragraph(doc, "", 12)
    paragraph(doc, "Решение приёмной комиссии", 12)
    doc.save(path)


def main():
    lines = int(sys.argv[1]) if len(sys.argv) > 1 else 30000
    repeat = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    rows = groups(lines)
    times = []
    with tempfile.TemporaryDirectory() as folder:
        for n in range(repeat):
            start = time.perf_counter()
            write(rows, Path(folder) / f"export{n}.docx")
            times.append(time.perf_counter() - start)
    print(f"python-docx, {lines} lines: median {statistics.median(times) * 1000:.0f} ms of {repeat} runs")


if __name__ == "__main__":
    main()
