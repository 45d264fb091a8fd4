#!/usr/bin/env python3
"""Writes the manual page korvelant-capture(1) from docs/cli.md.

The page is NAME, SYNOPSIS (the first code block of the document), DESCRIPTION (the text that
follows it) and one section for each "##" heading. Only the Markdown the document uses is
understood: headings, fenced code blocks, "- " lists with indented continuation lines,
paragraphs and `code` spans.
Usage: cli_to_man.py CLI.md OUT.1 VERSION
"""
import re
import sys


def escape(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return re.sub(r"`([^`]*)`", r"\\fB\1\\fR", text)


def line(text):
    # A line that starts with a dot or an apostrophe would be read as a request.
    return "\\&" + text if text[:1] in (".", "'") else text


def convert(markdown, version):
    out = [
        f'.TH KORVELANT\\-CAPTURE 1 "" "Korvelant Capture {version}" "User Commands"',
        ".SH NAME",
        "korvelant\\-capture \\- capture the screen and annotate the picture",
    ]
    lines = markdown.splitlines()
    synopsis_done = False
    in_code = False
    for raw in lines:
        if raw.startswith("```"):
            if not in_code:
                out.append(".SH SYNOPSIS" if not synopsis_done else ".PP")
                out.append(".nf")
            else:
                out.append(".fi")
                if not synopsis_done:
                    out.append(".SH DESCRIPTION")
                    synopsis_done = True
            in_code = not in_code
            continue
        if in_code:
            out.append(line(raw.replace("\\", "\\e").replace("-", "\\-")))
        elif raw.startswith("# "):
            continue  # the document's title; the page has its own
        elif raw.startswith("## "):
            out.append(".SH " + escape(raw[3:].strip().upper()))
        elif raw.startswith("- "):
            out.append(".IP \\(bu 2")
            out.append(line(escape(raw[2:])))
        elif not raw.strip():
            if out[-1] not in (".PP",) and not out[-1].startswith(".SH"):
                out.append(".PP")
        else:
            out.append(line(escape(raw.strip())))
    while out[-1] == ".PP":
        out.pop()
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as f:
        page = convert(f.read(), sys.argv[3])
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    main()
