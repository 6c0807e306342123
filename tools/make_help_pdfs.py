#!/usr/bin/env python3
"""Writes the program's help documents (docs/help/*.pdf) from the texts in docs/help/*.txt.

A plain PDF 1.4 writer: one Helvetica text per page, lines wrapped at 95 characters, a line
beginning with "# " set as a bold heading. Run it after changing a text:
    python3 tools/make_help_pdfs.py
"""
import pathlib
import textwrap

HERE = pathlib.Path(__file__).resolve().parent.parent / "docs" / "help"
LINES_PER_PAGE = 52


def escape(text):
    return text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")


def layout(source):
    lines = []
    for raw in source.splitlines():
        if raw.startswith("# "):
            lines.append(("F2", 13, raw[2:]))
        elif not raw.strip():
            lines.append(("F1", 10, ""))
        else:
            indent = len(raw) - len(raw.lstrip())
            for part in textwrap.wrap(raw.strip(), 95 - indent):
                lines.append(("F1", 10, " " * indent + part))
    return [lines[i:i + LINES_PER_PAGE] for i in range(0, len(lines), LINES_PER_PAGE)] or [[]]


def write_pdf(pages, title, target):
    objects = []

    def add(body):
        objects.append(body)
        return len(objects)

    catalog = add(None)
    pages_obj = add(None)
    font1 = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")
    font2 = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>")
    info = add(("<< /Title (%s) /Producer (Kelvarin help builder) >>" % escape(title)).encode("latin-1"))
    kids = []
    for page in pages:
        ops = ["BT", "56 790 Td", "14 TL"]
        for font, size, text in page:
            ops.append("/%s %d Tf (%s) Tj T*" % (font, size, escape(text)))
        ops.append("ET")
        stream = "\n".join(ops).encode("cp1252")
        content = add(b"<< /Length %d >>\nstream\n" % len(stream) + stream + b"\nendstream")
        kids.append(add(("<< /Type /Page /Parent %d 0 R /MediaBox [0 0 595 842] /Contents %d 0 R "
                         "/Resources << /Font << /F1 %d 0 R /F2 %d 0 R >> >> >>"
                         % (pages_obj, content, font1, font2)).encode()))
    objects[catalog - 1] = b"<< /Type /Catalog /Pages %d 0 R >>" % pages_obj
    objects[pages_obj - 1] = ("<< /Type /Pages /Kids [%s] /Count %d >>"
                              % (" ".join("%d 0 R" % k for k in kids), len(kids))).encode()

    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += (b"trailer\n<< /Size %d /Root %d 0 R /Info %d 0 R >>\nstartxref\n%d\n%%%%EOF\n"
            % (len(objects) + 1, catalog, info, xref))
    target.write_bytes(bytes(out))


for source in sorted(HERE.glob("*.txt")):
    title = source.read_text(encoding="utf-8").splitlines()[0].lstrip("# ")
    write_pdf(layout(source.read_text(encoding="utf-8")), title, source.with_suffix(".pdf"))
    print("wrote", source.with_suffix(".pdf").name)
