#!/usr/bin/env python3
"""Writes the Encoding Standard's labels and the indexes the decoders use as C++ tables.

ICU as shipped lacks ISO-8859-16, so its upper half comes from Python's own codec, whose
mapping (C1 controls at 0x80-0x9F included) is the one the Encoding Standard's index gives."""
import json
import pathlib
import sys

INDEXES = [
    ("jis0208", "index-jis0208.txt"),
    ("jis0212", "index-jis0212.txt"),
    ("windows_1252", "index-windows-1252.txt"),
]


def read_index(path):
    mapping = {}
    for line in path.read_text(encoding="utf-8").splitlines():
        fields = line.split("\t")
        if not line.strip() or line.startswith("#") or len(fields) < 2:
            continue
        code_point = int(fields[1].strip(), 16)
        if code_point > 0xFFFF or code_point == 0:
            sys.exit(f"{path}: code point {fields[1]} does not fit the 16-bit table")
        mapping[int(fields[0].strip())] = code_point
    return mapping


def cpp_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main():
    data_dir = pathlib.Path(sys.argv[1])
    out = pathlib.Path(sys.argv[2])
    groups = json.loads((data_dir / "encodings.json").read_text(encoding="utf-8"))
    labels = sorted((label, encoding["name"]) for group in groups for encoding in group["encodings"]
                    for label in encoding["labels"])
    lines = ['// Generated from the Encoding Standard data; do not edit.', '#include "tables.h"', "",
             "namespace sorvane::encoding {", "", "const LabelEntry kLabelTable[] = {"]
    lines += [f"    {{{cpp_string(label)}, {cpp_string(name)}}}," for label, name in labels]
    lines += ["};", "const std::span<const LabelEntry> kLabels(kLabelTable);", ""]
    for name, file_name in INDEXES:
        mapping = read_index(data_dir / file_name)
        size = max(mapping) + 1
        values = [f"0x{mapping.get(pointer, 0):04X}," for pointer in range(size)]
        lines.append(f"const std::uint16_t k_{name}_table[{size}] = {{")
        lines += ["    " + " ".join(values[i:i + 12]) for i in range(0, size, 12)]
        lines += ["};", f"const std::span<const std::uint16_t> k_{name}(k_{name}_table);", ""]
    iso_8859_16 = [f"0x{ord(bytes([byte]).decode('iso8859_16')):04X}," for byte in range(0x80, 0x100)]
    lines.append("const std::uint16_t k_iso_8859_16_table[128] = {")
    lines += ["    " + " ".join(iso_8859_16[i:i + 12]) for i in range(0, 128, 12)]
    lines += ["};", "const std::span<const std::uint16_t> k_iso_8859_16(k_iso_8859_16_table);", ""]
    lines.append("}  // namespace sorvane::encoding")
    out.write_text("\n".join(lines) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
