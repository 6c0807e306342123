#!/usr/bin/env python3
"""Writes the program's help documents (docs/help/*.pdf) from the texts in docs/help/*.txt.

A plain PDF 1.4 writer: one Helvetica text per page, a line beginning with "# " set as a bold
heading. The lines of a paragraph (unindented lines up to a blank line or a heading) are joined
and wrapped afresh at 95 characters, so the line ends of the text file never break a line of the
document; an indented line is an item of its own, wrapped with its indent. Python 3 alone (no
packages) runs it. Run it after changing a text:
    python3 tools/make_help_pdfs.py
The build runs it too, writing into the build folder:
    python3 tools/make_help_pdfs.py <folder of the texts> <folder for the documents>
and a test checks that the documents kept beside the texts are made from them:
    python3 tools/make_help_pdfs.py --check
"""
import pathlib
import sys
import textwrap

HERE = pathlib.Path(__file__).resolve().parent.parent / "docs" / "help"
CHECK = sys.argv[1:] == ["--check"]
ARGS = [] if CHECK else sys.argv[1:]
SOURCE = pathlib.Path(ARGS[0]) if len(ARGS) > 0 else HERE
TARGET = pathlib.Path(ARGS[1]) if len(ARGS) > 1 else SOURCE
LINES_PER_PAGE = 52


def escape(text):
    return text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")


def blocks(source):
    """The text as (kind, indent, text): headings, blank lines, paragraphs and list items."""
    paragraph = []
    for raw in source.splitlines():
        indent = len(raw) - len(raw.lstrip())
        if raw.strip() and indent == 0 and not raw.startswith("# "):
            paragraph.append(raw.strip())
            continue
        if paragraph:
            yield "text", 0, " ".join(paragraph)
            paragraph = []
        if raw.startswith("# "):
            yield "heading", 0, raw[2:]
        elif not raw.strip():
            yield "blank", 0, ""
        else:
            yield "text", indent, raw.strip()
    if paragraph:
        yield "text", 0, " ".join(paragraph)


def layout(source):
    lines = []
    for kind, indent, text in blocks(source):
        if kind == "heading":
            lines.append(("F2", 13, text))
        elif kind == "blank":
            lines.append(("F1", 10, ""))
        else:
            for number, part in enumerate(textwrap.wrap(text, 95 - indent)):
                # An item's later lines stand two places further in than its first.
                extra = 2 if indent and number else 0
                lines.append(("F1", 10, " " * (indent + extra) + part))
    return [lines[i:i + LINES_PER_PAGE] for i in range(0, len(lines), LINES_PER_PAGE)] or [[]]


def make_pdf(pages, title):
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
    return bytes(out)


stale = []
if not CHECK:
    TARGET.mkdir(parents=True, exist_ok=True)
for source in sorted(SOURCE.glob("*.txt")):
    text = source.read_text(encoding="utf-8")
    document = make_pdf(layout(text), text.splitlines()[0].lstrip("# "))
    target = TARGET / source.with_suffix(".pdf").name
    if CHECK:
        if not target.is_file() or target.read_bytes() != document:
            stale.append(target.name)
    else:
        target.write_bytes(document)
        print("wrote", target)
if stale:
    sys.exit("not made from their texts (run tools/make_help_pdfs.py): " + ", ".join(stale))
