#!/usr/bin/env python3
"""Writes the seed files of the two search fuzz targets: well-formed inputs of
the narrow forms the readers know and hostile variants of them. The PDF
target's kind-*.pdf seeds, one PDF of each form in which a PDF shows text, are
written by `build/bench/tessaro-seek-corpus --pdf-kinds DIR` instead."""
import os
import struct
import sys

here = os.path.dirname(os.path.abspath(__file__))


def narrow_pdf(lines, size=None, count=b"1", kids=b"/Kids [ 3 0 R ]", header=b"0 6", extra=b""):
    content = b"".join(l + b"\n" for l in lines)
    pdf = bytearray(b"%PDF-1.4\n")
    offsets = []
    bodies = [
        b"<<\n/Type /Catalog\n/Pages 2 0 R\n>>\n",
        b"<<\n/Type /Pages\n" + kids + b"\n/Count " + count + b"\n>>\n",
        b"<<\n/Type /Page\n/Parent 2 0 R\n/Contents 4 0 R\n>>\n",
        b"<<\n/Length %d\n>>\nstream\n" % len(content) + content + b"endstream\n",
        b"<<\n/Type /Font\n/Subtype /Type1\n/BaseFont /Helvetica\n>>\n",
    ]
    for i, body in enumerate(bodies, 1):
        offsets.append(len(pdf))
        pdf += b"%d 0 obj\n" % i + body + b"endobj\n"
    xref = len(pdf)
    pdf += b"xref\n" + header + b"\n0000000000 65535 f \n"
    for off in offsets:
        pdf += b"%010d 00000 n \n" % off
    pdf += b"trailer\n<<\n/Size " + (size or b"6") + b"\n/Root 1 0 R\n>>\nstartxref\n%d\n%%%%EOF\n" % xref
    pdf += extra
    return bytes(pdf), xref


def tiff(image_tags, exif_tags):
    """Little-endian TIFF with IFD0 and an Exif IFD; values (type, bytes, count)."""
    def ifd(tags, at, data_at, data):
        out = struct.pack("<H", len(tags))
        for tag, typ, value, count in sorted(tags):
            out += struct.pack("<HHI", tag, typ, count)
            if len(value) <= 4:
                out += value.ljust(4, b"\0")
            else:
                out += struct.pack("<I", data_at + len(data))
                data += value + (b"\0" if len(value) % 2 else b"")
        return out + b"\0\0\0\0", data
    ifd0_size = 2 + 12 * (len(image_tags) + 1) + 4
    exif_at = 8 + ifd0_size
    exif_size = 2 + 12 * len(exif_tags) + 4
    data_at = exif_at + exif_size
    tags0 = list(image_tags) + [(34665, 4, struct.pack("<I", exif_at), 1)]
    data = b""
    a, data = ifd(tags0, 8, data_at, data)
    b, data = ifd(exif_tags, exif_at, data_at, data)
    return b"II*\0" + struct.pack("<I", 8) + a + b + data


def ascii_tag(tag, text):
    v = text + b"\0"
    return (tag, 2, v, len(v))


def write(folder, name, data):
    path = os.path.join(here, "corpus", folder)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), "wb") as f:
        f.write(data)


def main():
    text = [b"BT", b"/F1 12 Tf", b"<82A082A2> Tj", b"ET"]
    good, xref = narrow_pdf(text)
    write("pdf_text", "narrow.pdf", good)
    write("pdf_text", "literal-string.pdf", narrow_pdf([b"BT", b"(abc) Tj", b"ET"])[0])
    write("pdf_text", "graphics-first.pdf", narrow_pdf([b"q", b"BT", b"<41> Tj", b"ET", b"Q"])[0])
    write("pdf_text", "size-2-31.pdf", narrow_pdf(text, size=b"2147483647")[0])
    write("pdf_text", "size-negative.pdf", narrow_pdf(text, size=b"-1")[0])
    write("pdf_text", "count-2-31.pdf", narrow_pdf(text, count=b"2147483648")[0])
    write("pdf_text", "kids-unclosed.pdf", narrow_pdf(text, kids=b"/Kids [ 3 0 R\n]")[0])
    write("pdf_text", "xref-three-tokens.pdf", narrow_pdf(text, header=b"0 6 x")[0])
    cycle = good + b"trailer\n<<\n/Size 6\n/Root 1 0 R\n>>\nstartxref\n%d\n%%%%EOF\n" % xref
    write("pdf_text", "xref-cycle.pdf", cycle)
    write("pdf_text", "marker.pdf", narrow_pdf([b"%MORIX_PFINF_TYPE"] + text)[0])
    write("pdf_text", "truncated.pdf", good[: len(good) // 2])

    date = ascii_tag(36867, b"2020:05:06 07:08:09")
    version = (36864, 7, b"0230", 4)
    base = [ascii_tag(270, b"harbour"), ascii_tag(271, b"Maker"), ascii_tag(272, b"Model")]
    write("exif_analysis", "texts.tif", tiff(base, [version, date, (37510, 7, b"ASCII\0\0\0hello", 13)]))
    write("exif_analysis", "no-version.tif", tiff(base, [date]))
    write("exif_analysis", "feb-30.tif", tiff([], [version, ascii_tag(36867, b"2021:02:30 10:00:00")]))
    write("exif_analysis", "unicode-no-bom.tif", tiff([], [version, (37510, 7, b"UNICODE\0\0a\0b", 12)]))
    write("exif_analysis", "unicode-odd.tif", tiff([], [version, (37510, 7, b"UNICODE\0\xff\xfea\0b", 13)]))
    write("exif_analysis", "comment-8-bytes.tif", tiff([], [version, (37510, 7, b"UNICODE\0", 8)]))
    write("exif_analysis", "ascii-without-nul.tif", tiff([(270, 2, b"abcdefgh", 8)], [version]))
    write("exif_analysis", "count-beyond-data.tif", tiff([(270, 2, b"abcdefgh", 4000)], [version]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
