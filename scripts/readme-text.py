#!/usr/bin/env python3
"""Writes parts of README.md, or a whole Markdown guide, as the plain-text guides of the release zips
(README.txt, Modding.txt, the pack authoring guide and the playground's): CR LF line ends, lines wrapped for Notepad (which does not wrap by default), Markdown marks
taken out, tables turned into one entry per row. What sits in backticks (a log line, a setting, a
file name) is never broken across lines, so that a player can search the guide for a line of the log.

usage: readme-text.py FILE.md TITLE (--before HEADING | --section HEADING [--section HEADING ...] | --all)
  --before HEADING   everything from the top of FILE.md up to that "##" heading
  --section HEADING  that section (any level) with its subsections; several are written in order
  --all              the whole file (its own "#" title gives way to TITLE)

It handles the Markdown the project's guides are written in: headings, paragraphs, "-" and "1."
lists, indented and fenced code blocks, pipe tables, code spans, links, pictures (a line of their
own naming the picture's file, which ships beside the guide), bold and italics, and HTML comments
(left out). (A
general converter's plain text keeps wide tables as columns, each cell wrapped inside its column:
the log lines of the troubleshooting tables would be cut into pieces no search finds.)
"""
import re
import sys
import textwrap

WIDTH = 78
NOWRAP = "\x00"  # stands for a space inside a code span while paragraphs are wrapped

# Typography that Notepad's fonts and code pages may not show; ASCII reads the same.
ASCII = {"\u2014": "-", "\u2013": "-", "\u00b7": "-", "\u00d7": "x", "\u2018": "'", "\u2019": "'",
         "\u201c": '"', "\u201d": '"', "\u2026": "...", "\u00a0": " ", "\u2192": "->", "\u2264": "<=",
         "\u2265": ">="}


def fail(message):
    sys.stderr.write("readme-text.py: " + message + "\n")
    sys.exit(2)


def heading_of(line):
    match = re.match(r"^(#{1,6}) +(.*?)\s*$", line)
    return (len(match.group(1)), match.group(2)) if match else None


def select(lines, before, sections, whole):
    """The lines of the chosen part, with the headings' levels as they stand."""
    if whole:
        return lines
    headings = [(i, *heading_of(line)) for i, line in enumerate(lines) if heading_of(line)]
    if before is not None:
        for i, level, title in headings:
            if level == 2 and title == before:
                return lines[:i]
        fail('README.md has no "## %s" heading' % before)
    chosen = []
    for wanted in sections:
        found = [(i, level) for i, level, title in headings if title == wanted]
        if not found:
            fail('README.md has no "%s" heading' % wanted)
        start, level = found[0]
        end = next((i for i, lvl, _ in headings if i > start and lvl <= level), len(lines))
        # The section's own heading becomes a top-level one of the guide.
        shift = level - 2
        for line in lines[start:end]:
            h = heading_of(line)
            chosen.append("#" * max(2, h[0] - shift) + " " + h[1] if h else line)
        chosen.append("")
    return chosen


def split_cells(row):
    """The cells of a pipe-table row; a "|" inside a code span is text."""
    cells, cell, in_code = [], "", False
    for char in row.strip().strip("|"):
        if char == "`":
            in_code = not in_code
        if char == "|" and not in_code:
            cells.append(cell.strip())
            cell = ""
        else:
            cell += char
    cells.append(cell.strip())
    return cells


def inline(text):
    """Markdown inline marks taken out; spaces in code spans become NOWRAP. A code span of several
    words (a log line, a command) is quoted where other text surrounds it, so that its end shows."""
    pieces = re.split(r"(`[^`]*`)", text)
    alone = len([p for p in pieces if p.strip()]) == 1
    out = []
    for piece in pieces:
        if piece.startswith("`") and piece.endswith("`") and len(piece) >= 2:
            code = piece[1:-1]
            if " " in code and '"' not in code and not alone:
                code = '"' + code + '"'
            out.append(code.replace(" ", NOWRAP))
            continue
        piece = re.sub(r"\[([^\]]*)\]\((https?://[^)]*)\)", r"\1 (\2)", piece)
        piece = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", piece)
        piece = piece.replace("**", "")
        piece = re.sub(r"(?<![\w*])\*(?=\S)([^*]+?)(?<=\S)\*(?![\w*])", r"\1", piece)
        out.append(piece)
    text = "".join(out)
    # A link whose text is a code span: the brackets were split around it above.
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)
    for char, plain in ASCII.items():
        text = text.replace(char, plain)
    return text


def wrap(text, indent="", hanging=None):
    hanging = indent if hanging is None else hanging
    lines = textwrap.wrap(text, WIDTH, initial_indent=indent, subsequent_indent=hanging,
                          break_long_words=False, break_on_hyphens=False) or [indent.rstrip()]
    return [line.replace(NOWRAP, " ") for line in lines]


def render_table(rows):
    header = [inline(c) for c in split_cells(rows[0])]
    body = [[inline(c) for c in split_cells(r)] for r in rows[2:]]
    columns = len(header)
    body = [row + [""] * (columns - len(row)) for row in body]
    widths = [max(len(r[i]) for r in [header] + body) for i in range(columns)]
    out = []
    if sum(widths) + 2 * (columns - 1) <= WIDTH:
        # Narrow enough to stay a table.
        def line(cells):
            return "  ".join(c.ljust(widths[i]) for i, c in enumerate(cells)).rstrip().replace(NOWRAP, " ")
        out.append(line(header))
        out.append("  ".join("-" * w for w in widths))
        out.extend(line(r) for r in body)
        return out
    # Too wide: one entry per row, the first cell on a line of its own, the others under it.
    for row in body:
        if out:
            out.append("")
        out.extend(wrap(row[0]))
        for name, cell in zip(header[1:], row[1:]):
            if cell.strip() in ("", "-"):
                continue
            out.extend(wrap(name + ": " + cell, "    ", "      "))
    return out


def render(lines, title):
    out = []
    level2 = [heading_of(l)[1] for l in lines if heading_of(l) and heading_of(l)[0] == 2]

    def blank():
        if out and out[-1] != "":
            out.append("")

    paragraph, table, code, item = [], [], [], None

    def flush():
        nonlocal paragraph, table, code, item
        if paragraph:
            text = " ".join(l.strip() for l in paragraph)
            if text.startswith("Contents:"):
                # The contents line links to the README's own sections: list this guide's instead.
                out.append("Contents:")
                out.extend("  - " + inline(t) for t in level2)
            else:
                out.extend(wrap(inline(text)))
            paragraph = []
        if item is not None:
            marker, text = item
            out.extend(wrap(inline(text), marker, " " * len(marker)))
            item = None
        if table:
            out.extend(render_table(table))
            table = []
        if code:
            while code and not code[-1].strip():
                code.pop()
            out.extend(code)
            code = []

    fenced = False
    for raw in lines:
        if re.match(r"^ {0,3}```", raw):
            # A fenced block is kept as it stands, indented as an indented block is.
            if not fenced:
                flush()
                blank()
            fenced = not fenced
            continue
        if fenced:
            code.append(("    " + raw).rstrip())
            continue
        line = re.sub(r"<!--.*?-->", "", raw).rstrip()
        if raw.strip() and not line.strip():
            continue  # a line that held only a comment
        picture = re.match(r"^\s*!\[([^\]]*)\]\(([^)\s]+)\)\s*$", line)
        if picture:
            # The picture's file ships beside the guide, at the same relative path.
            flush()
            out.extend(wrap("[Picture: " + picture.group(2) + " - " + inline(picture.group(1)) + "]"))
            continue
        h = heading_of(line)
        list_match = re.match(r"^( {0,3})([-*]|\d+\.) +(.*)$", line)
        if h:
            flush()
            blank()
            if h[0] == 1:
                continue  # the guide's own title stands at the top
            text = inline(h[1]).replace(NOWRAP, " ")
            if h[0] == 2:
                out.append("")
            out.extend([text, ("=" if h[0] == 2 else "-") * len(text), ""])
        elif not line.strip():
            if code:
                code.append("")
            else:
                flush()
                blank()
        elif line.startswith("    ") and (code or (not paragraph and item is None and not table)):
            code.append(line)
        elif code:
            flush()  # a line that is not indented ends the code block
            blank()
            paragraph.append(line)
        elif line.lstrip().startswith("|"):
            if paragraph or item is not None:
                flush()
            table.append(line)
        elif list_match:
            flush()
            item = (list_match.group(1) + list_match.group(2) + " ", list_match.group(3))
        elif item is not None:
            item = (item[0], item[1] + " " + line.strip())
        else:
            if table:
                flush()
            paragraph.append(line)
    flush()

    while out and out[-1] == "":
        out.pop()
    while out and out[0] == "":
        out.pop(0)
    return [title, "=" * len(title), ""] + out


def main(argv):
    args = argv[1:]
    if len(args) < 3:
        fail("usage: readme-text.py FILE.md TITLE (--before HEADING | --section HEADING ... | --all)")
    readme, title, rest = args[0], args[1], args[2:]
    before, sections, whole = None, [], False
    while rest:
        option = rest.pop(0)
        if option == "--all":
            whole = True
            continue
        if not rest:
            fail(option + " needs a heading")
        if option == "--before":
            before = rest.pop(0)
        elif option == "--section":
            sections.append(rest.pop(0))
        else:
            fail("unknown option " + option)
    if [before is not None, bool(sections), whole].count(True) != 1:
        fail("give one of --before, --section or --all")
    with open(readme, encoding="utf-8") as f:
        lines = f.read().split("\n")
    text = "\r\n".join(render(select(lines, before, sections, whole), title)) + "\r\n"
    data = text.encode("utf-8")
    if any(b >= 0x80 for b in data):
        data = b"\xef\xbb\xbf" + data  # Notepad reads UTF-8 without guessing only with the mark
    sys.stdout.buffer.write(data)


if __name__ == "__main__":
    main(sys.argv)
