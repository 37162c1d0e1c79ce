# Sphinx configuration of the protkit manual (scripts/docs builds it).
#
# The references are made from the code at build time, so they cannot drift:
# the CLI pages from the built programs' --help texts (written by the build
# into BUILD/docs/cli, the same texts the man pages come from), the Python
# pages by autodoc from the built module in BUILD/python, the C pages by
# Doxygen and Breathe from the public headers in BUILD/include/protkit.
# BUILD is $PROTKIT_BUILD, by default the build/ folder of the source tree.
import os
import shutil
import subprocess
import sys
from pathlib import Path

here = Path(__file__).resolve().parent
root = here.parent
build = Path(os.environ.get("PROTKIT_BUILD", root / "build")).resolve()
# Pages made at build time go here; only speed.md (written by scripts/bench)
# is kept in the repository.
generated = here / "_generated"

project = "protkit"
author = "the protkit developers"
copyright = "the protkit developers"
version = release = next(
    (line.split("VERSION", 1)[1].split()[0]
     for line in (root / "CMakeLists.txt").read_text().splitlines()
     if line.strip().startswith("project(") and "VERSION" in line),
    "")

extensions = ["myst_parser", "sphinx.ext.autodoc", "sphinx.ext.napoleon", "breathe"]
source_suffix = {".md": "markdown", ".rst": "restructuredtext"}
exclude_patterns = ["_build", "_generated/speed.md"]
myst_heading_anchors = 3
html_theme = "furo"
# Literal blocks without a language (the headers' comments) are plain text.
highlight_language = "none"
html_title = "protkit manual"
templates_path = []
# Man pages come from the build (cli/man_pages.cmake), not from Sphinx.
man_pages = []

autodoc_default_options = {"members": True, "undoc-members": False, "show-inheritance": False}
autodoc_member_order = "bysource"


def _need(path, what):
    if not path.exists():
        sys.exit(f"docs: {path} is missing: {what} (build protkit first, or set PROTKIT_BUILD)")
    return path


# The CLI reference: one page per program, as the build wrote them.
cli_src = _need(build / "docs" / "cli", "the help pages the build writes")
cli_out = generated / "cli"
shutil.rmtree(cli_out, ignore_errors=True)
shutil.copytree(cli_src, cli_out)

# The Python reference: the module of the build tree.
sys.path.insert(0, str(_need(build / "python" / "protkit", "the Python module").parent))

# The C reference: every public header, one page each.
headers = sorted(_need(build / "include" / "protkit", "the public headers").glob("*.h"))
doxygen_out = build / "docs" / "doxygen"
doxygen_out.mkdir(parents=True, exist_ok=True)
(doxygen_out / "Doxyfile").write_text(
    "\n".join([
        "PROJECT_NAME = protkit",
        f"OUTPUT_DIRECTORY = {doxygen_out}",
        "INPUT = " + " ".join(str(h) for h in headers),
        "GENERATE_XML = YES",
        "GENERATE_HTML = NO",
        "GENERATE_LATEX = NO",
        "EXTRACT_ALL = YES",
        "OPTIMIZE_OUTPUT_FOR_C = YES",
        "JAVADOC_AUTOBRIEF = YES",
        "QUIET = YES",
        "WARNINGS = NO",
        "ENABLE_PREPROCESSING = YES",
        "MACRO_EXPANSION = YES",
        # The headers' plain comments, marked as documentation comments.
        f'INPUT_FILTER = "{sys.executable} {here / "doxygen_filter.py"}"',
        "FILTER_SOURCE_FILES = NO",
        "MARKDOWN_SUPPORT = YES",
        # The export mark says nothing to a reader of the reference.
        'PREDEFINED = "PROTKIT_API="',
        "",
    ]))
subprocess.run(["doxygen", str(doxygen_out / "Doxyfile")], check=True)
breathe_projects = {"protkit": str(doxygen_out / "xml")}
breathe_default_project = "protkit"
breathe_domain_by_extension = {"h": "c"}
# Fields named `complex` (the area of a complex) are plain C identifiers
# unless <complex.h> is included, which no public header does.
c_extra_keywords = ["alignas", "alignof", "bool", "imaginary", "noreturn", "static_assert", "thread_local"]

c_out = generated / "c"
shutil.rmtree(c_out, ignore_errors=True)
c_out.mkdir(parents=True)
for h in headers:
    title = f"<protkit/{h.name}>"
    (c_out / f"{h.stem}.rst").write_text(
        f"{title}\n{'=' * len(title)}\n\n.. doxygenfile:: {h.name}\n   :project: protkit\n")


# The module's own docstrings (the compiled functions) are plain text, not
# reStructuredText: shown as they are written, as help() shows them.
def _plain_docstrings(app, what, name, obj, options, lines):
    text = "\n".join(lines)
    if not lines or "``" in text or ":func:" in text or ":class:" in text or ":meth:" in text:
        return
    lines[:] = [".. code-block:: text", ""] + ["   " + line for line in lines] + [""]


# Breathe declares a C struct and its typedef of the same name at the same
# place, and Sphinx calls the second a duplicate. A duplicate between two
# headers still fails the build.
class _SamePlaceDuplicates:
    def filter(self, record):
        message = record.getMessage()
        if not message.startswith("Duplicate C declaration, also defined at "):
            return True
        other = message.split(" also defined at ", 1)[1].split(":", 1)[0]
        location = getattr(record, "location", None)
        if isinstance(location, tuple):
            location = location[0]
        elif location is not None and not isinstance(location, str):
            location = getattr(location, "source", None) or getattr(location.document, "current_source", "")
        return other not in str(location or "")


def setup(app):
    import logging
    app.connect("autodoc-process-docstring", _plain_docstrings)
    for handler in logging.getLogger("sphinx").handlers:
        handler.filters.insert(0, _SamePlaceDuplicates())
