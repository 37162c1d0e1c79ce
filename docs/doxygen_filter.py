"""Doxygen's input filter for the public headers (docs/conf.py sets it).

The headers document every declaration in ordinary C comments, written for
a reader of the header: the comment before a declaration is about it, a
comment after a field on its line is about the field, and the first comment
of the file is about the file. This marks them as Doxygen's documentation
comments, each one verbatim (the texts are written as plain text, not as
Doxygen's markup), so the C reference carries the same texts; the headers
stay as they are.
"""
import re
import sys

text = open(sys.argv[1], encoding="utf-8").read()
out, pos, first = [], 0, True
for m in re.finditer(r"/\*(?!\*)|//(?!/)", text):
    if m.start() < pos:
        continue
    line_start = text.rfind("\n", 0, m.start()) + 1
    before = text[line_start:m.start()]
    if m.group() == "/*":
        end = text.find("*/", m.end())
        end = len(text) if end == -1 else end + 2
    else:
        end = text.find("\n", m.end())
        end = len(text) if end == -1 else end
    out.append(text[pos:m.start()])
    body = text[m.start() + 2:end]
    if text[line_start:m.start()].strip() == "" and text[:line_start].strip() == "" and first:
        mark = "/*!"
    elif before.strip() == "" or before.strip().startswith("#"):
        if before.strip().startswith("#"):  # after a directive: left as it is
            out.append(text[m.start():end])
            pos = end
            first = False
            continue
        mark = "/**" if m.group() == "/*" else "///"
    else:
        mark = "/**<" if m.group() == "/*" else "///<"
    first = False
    if m.group() == "/*":
        body = body[:-2] if body.endswith("*/") else body
    lines = [re.sub(r"^\s*\*( |$)", "", line) if i else line.strip()
             for i, line in enumerate(body.split("\n"))]
    while lines and not lines[-1].strip():
        lines.pop()
    indent = min((len(l) - len(l.lstrip()) for l in lines[1:] if l.strip()), default=0)
    lines = [lines[0]] + [l[indent:] for l in lines[1:]]
    verbatim = "\n".join(lines).replace("\\endverbatim", "\\ endverbatim")
    if mark.startswith("//"):
        mark = "/**<" if mark.endswith("<") else "/**"
    if mark.startswith("/*!"):
        mark = "/** \\file\n"
    out.append(f"{mark} \\verbatim\n{verbatim}\n\\endverbatim */")
    pos = end
out.append(text[pos:])
sys.stdout.write("".join(out))
