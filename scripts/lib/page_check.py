"""Checks a page as headless Chromium rendered it, for scripts/docs --check.

    page_check.py PNG DOM HTML_DIR HEADING... [nav:LINK...]

PNG is the screenshot, DOM the page's DOM after rendering (--dump-dom),
HTML_DIR the built site. Fails (exit 1, naming what is wrong) unless the
screenshot is a PNG that is not blank, the DOM holds every HEADING (the text
of an h1, h2 or h3), the site's navigation with its links (among them every
LINK), and every image
the page shows is a file of the site that is no empty picture.
"""
import html.parser
import struct
import sys
import zlib
from pathlib import Path


def png_pixels(path):
    """Width, height, bytes per pixel and the unfiltered rows of an 8-bit PNG."""
    data = Path(path).read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    channels = {0: 1, 2: 3, 4: 2, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        return width, height, None, None
    raw = zlib.decompress(idat)
    bpp, stride = channels, width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = row[i - bpp] if i >= bpp else 0
            up = previous[i]
            corner = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                row[i] = (row[i] + left) & 255
            elif kind == 2:
                row[i] = (row[i] + up) & 255
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[i] = (row[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(row))
        previous = row
    return width, height, bpp, rows


def colours(rows, bpp, step=4):
    """The distinct colours of a sample of the pixels."""
    seen = set()
    for row in rows[::step]:
        for x in range(0, len(row), bpp * step):
            seen.add(row[x:x + bpp])
    return seen


class Dom(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.headings, self.images, self.nav_links = [], [], []
        self._heading, self._nav, self._link, self._permalink = None, 0, None, False

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag in ("h1", "h2", "h3"):
            self._heading = ""
        elif tag == "img":
            self.images.append(attrs.get("src", ""))
        elif tag == "nav" or "sidebar-tree" in (attrs.get("class") or ""):
            self._nav += 1
        elif tag == "a" and "headerlink" in (attrs.get("class") or ""):
            self._permalink = True
        elif tag == "a" and self._nav and attrs.get("href"):
            self._link = ""

    def handle_endtag(self, tag):
        if tag in ("h1", "h2", "h3") and self._heading is not None:
            self.headings.append(" ".join(self._heading.replace("\u00b6", "").split()))
            self._heading = None
        elif tag == "nav" and self._nav:
            self._nav -= 1
        elif tag == "a":
            if self._link is not None:
                self.nav_links.append(" ".join(self._link.split()))
            self._link, self._permalink = None, False

    def handle_data(self, data):
        if self._heading is not None and not self._permalink:
            self._heading += data
        if self._link is not None:
            self._link += data


def main(png, dom, site, *headings):
    faults = []
    width, height, bpp, rows = png_pixels(png)
    if width < 400 or height < 400:
        faults.append(f"{png}: the screenshot is only {width} x {height}")
    elif rows is None:
        faults.append(f"{png}: not an 8-bit PNG that this check reads")
    elif len(colours(rows, bpp)) < 16:
        faults.append(f"{png}: the screenshot is blank ({len(colours(rows, bpp))} colours)")
    page = Dom()
    page.feed(Path(dom).read_text(errors="replace"))
    for heading in headings:
        if heading.startswith("nav:"):
            if heading[4:] not in page.nav_links:
                faults.append(f"{dom}: the navigation has no link '{heading[4:]}'")
        elif heading not in page.headings:
            faults.append(f"{dom}: no heading '{heading}' (the headings: {page.headings})")
    if len(page.nav_links) < 10:
        faults.append(f"{dom}: the navigation has {len(page.nav_links)} links")
    shown = [src for src in page.images if not src.startswith(("http:", "https:", "data:"))]
    if not shown:
        faults.append(f"{dom}: the page shows no image")
    for src in shown:
        picture = Path(site) / src.split("#")[0].split("?")[0]
        if not picture.is_file() or picture.stat().st_size < 1000:
            faults.append(f"{dom}: the image {src} is missing or empty")
    for fault in faults:
        print(f"docs --check: {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
