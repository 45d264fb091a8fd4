#!/usr/bin/env python3
"""Writes the Simplified Chinese translation of the program: every source text of the
translation file lupdate made from the sources (Traditional Chinese), converted by OpenCC's
Taiwan-to-mainland phrase conversion, which also changes the words (軟體 -> 软件), not only
the characters.

    simplified_ts.py SOURCES.ts OUT.ts
"""
import json
import subprocess
import sys
import xml.etree.ElementTree as ET


def main(sources_path, out_path):
    tree = ET.parse(sources_path)
    root = tree.getroot()
    root.set("language", "zh_CN")
    root.set("sourcelanguage", "zh_TW")
    messages = root.findall("./context/message")
    texts = [m.findtext("source") or "" for m in messages]
    # One conversion of all the texts: JSON keeps them apart, and OpenCC leaves its ASCII alone.
    converted = subprocess.run(["opencc", "-c", "tw2sp.json"],
                               input=json.dumps(texts, ensure_ascii=False),
                               capture_output=True, text=True, check=True).stdout
    simplified = json.loads(converted)
    if len(simplified) != len(texts):
        sys.exit("opencc changed the number of texts")
    for message, text in zip(messages, simplified):
        translation = message.find("translation")
        if translation is None:
            translation = ET.SubElement(message, "translation")
        translation.attrib.clear()  # finished
        translation.text = text
    tree.write(out_path, encoding="utf-8", xml_declaration=True)


if __name__ == "__main__":
    main(*sys.argv[1:3])
