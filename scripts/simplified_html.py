#!/usr/bin/env python3
"""Writes the Simplified Chinese help page from the Traditional one through OpenCC's
Taiwan-to-mainland phrase conversion, marked as Simplified Chinese and set in the Simplified
form of the font.

    simplified_html.py IN.html OUT.html
"""
import os
import subprocess
import sys


def main(source, target):
    with open(source, encoding="utf-8") as f:
        text = f.read()
    converted = subprocess.run(["opencc", "-c", "tw2sp.json"], input=text, capture_output=True,
                               text=True, check=True).stdout
    converted = converted.replace('lang="zh-Hant"', 'lang="zh-Hans"')
    converted = converted.replace("Noto Sans CJK TC", "Noto Sans CJK SC")
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(target, "w", encoding="utf-8") as f:
        f.write(converted)


if __name__ == "__main__":
    main(*sys.argv[1:3])
