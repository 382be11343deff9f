#!/usr/bin/env python3
"""make-jet-table.py FILE ROWS — writes a Jet 4 database holding the table PortTable3
(ID long, fldPort text, fldNote text) with ROWS rows: fldPort is the fingerprint-like
text of the row number ("R" + 7 hex digits), fldNote "rule row N". The file has only
what a reader needs: the header page, the catalogue (MSysObjects) with its row page,
one page of usage maps, the table's definition and its row pages (Unicode-compressed
text)."""
import struct
import sys

PAGE = 4096


def header_mask():
    key = struct.pack('<I', 0x6B39DAC7)
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % 4]) & 255
        s[i], s[j] = s[j], s[i]
    out, a, b = [], 0, 0
    for _ in range(128):
        a = (a + 1) & 255
        b = (b + s[a]) & 255
        s[a], s[b] = s[b], s[a]
        out.append(s[(s[a] + s[b]) & 255])
    return bytes(out)


def header_page():
    page = bytearray(PAGE)
    page[0:4] = b'\x00\x01\x00\x00'
    page[4:20] = b'Standard Jet DB\x00'
    struct.pack_into('<I', page, 0x14, 1)
    plain = bytearray(128)
    struct.pack_into('<H', plain, 0x3C - 0x18, 1252)  # code page
    struct.pack_into('<H', plain, 0x6E - 0x18, 1033)  # sort order
    mask = header_mask()
    page[0x18:0x18 + 128] = bytes(p ^ m for p, m in zip(plain, mask))
    return page


def compressed(text):
    return b'\xff\xfe' + text.encode('latin-1')


def column(kind, number, var_index, fixed, fixed_offset, size):
    entry = bytearray(25)
    entry[0] = kind
    struct.pack_into('<H', entry, 5, number)
    struct.pack_into('<H', entry, 7, var_index)
    struct.pack_into('<H', entry, 9, number)
    if kind == 0x0A:
        struct.pack_into('<H', entry, 11, 1033)
    entry[15] = 0x03 if fixed else 0x02
    struct.pack_into('<H', entry, 21, fixed_offset)
    struct.pack_into('<H', entry, 23, size)
    return entry


def definition(columns, rows, usage_ref, free_ref, system):
    """columns: (name, kind, fixed, fixed_offset, size); variable ones get indexes in order."""
    page = bytearray(PAGE)
    page[0] = 0x02
    page[1] = 0x01
    struct.pack_into('<I', page, 16, rows)
    page[40] = 0x53 if system else 0x4E
    variable = sum(1 for c in columns if not c[2])
    struct.pack_into('<H', page, 41, len(columns))
    struct.pack_into('<H', page, 43, variable)
    struct.pack_into('<H', page, 45, len(columns))
    struct.pack_into('<I', page, 47, 0)
    struct.pack_into('<I', page, 51, 0)
    struct.pack_into('<I', page, 55, usage_ref)
    struct.pack_into('<I', page, 59, free_ref)
    at = 63
    var_index = 0
    for number, (name, kind, fixed, offset, size) in enumerate(columns):
        page[at:at + 25] = column(kind, number, 0 if fixed else var_index, fixed, offset, size)
        if not fixed:
            var_index += 1
        at += 25
    for name, *_ in columns:
        encoded = name.encode('utf-16-le')
        struct.pack_into('<H', page, at, len(encoded))
        page[at + 2:at + 2 + len(encoded)] = encoded
        at += 2 + len(encoded)
    struct.pack_into('<I', page, 8, at)
    return page


def row(fixed_bytes, variable_values, column_count, null_columns=()):
    """A Jet 4 row; a variable value of None is NULL (its column number in null_columns)."""
    body = bytearray(struct.pack('<H', column_count)) + fixed_bytes
    offsets = []
    for value in variable_values:
        offsets.append(len(body))
        body += value or b''
    offsets.append(len(body))
    for offset in reversed(offsets):
        body += struct.pack('<H', offset)
    body += struct.pack('<H', len(variable_values))
    mask_size = (column_count + 7) // 8
    mask = bytearray([0xFF] * mask_size)
    for number in null_columns:
        mask[number // 8] &= ~(1 << (number % 8)) & 0xFF
    body += mask
    return bytes(body)


class DataPages:
    def __init__(self, owner):
        self.owner = owner
        self.pages = []
        self.rows = []

    def add(self, data):
        used = 14 + 2 * (len(self.rows) + 1) + sum(len(r) for r in self.rows) + len(data)
        if self.rows and used > PAGE:
            self.flush()
        self.rows.append(data)
        return (len(self.pages), len(self.rows) - 1)

    def flush(self):
        if not self.rows:
            return
        page = bytearray(PAGE)
        page[0] = 0x01
        page[1] = 0x01
        struct.pack_into('<I', page, 4, self.owner)
        struct.pack_into('<H', page, 12, len(self.rows))
        end = PAGE
        for i, data in enumerate(self.rows):
            start = end - len(data)
            page[start:end] = data
            struct.pack_into('<H', page, 14 + 2 * i, start)
            end = start
        struct.pack_into('<H', page, 2, end - (14 + 2 * len(self.rows)))
        self.pages.append(page)
        self.rows = []


def inline_map(first, pages):
    bits = bytearray((max(pages) - first) // 8 + 1 if pages else 1)
    for number in pages:
        bits[(number - first) // 8] |= 1 << ((number - first) % 8)
    return bytes([0]) + struct.pack('<I', first) + bytes(bits)


def main():
    path, count = sys.argv[1], int(sys.argv[2])
    catalog_def, map_page, catalog_rows, table_def = 2, 1, 3, 4
    first_data = 5

    table = DataPages(table_def)
    for n in range(1, count + 1):
        fixed = struct.pack('<i', n)
        table.add(row(fixed, [compressed('R%07X' % n), compressed('rule row %d' % n)], 3))
    table.flush()
    data_pages = list(range(first_data, first_data + len(table.pages)))

    catalog = DataPages(catalog_def)
    for object_id, name, flags in ((catalog_def, 'MSysObjects', 0x80000002), (table_def, 'PortTable3', 0)):
        fixed = struct.pack('<ihI', object_id, 1, flags)
        catalog.add(row(fixed, [compressed(name), None], 5, null_columns=(4,)))
    catalog.flush()

    maps = DataPages(0)
    maps.add(inline_map(catalog_rows, [catalog_rows]))
    maps.add(inline_map(0, []))
    maps.add(inline_map(first_data, data_pages))
    maps.add(inline_map(0, []))
    maps.flush()

    catalog_columns = [('Id', 0x04, True, 0, 4), ('Type', 0x03, True, 4, 2), ('Flags', 0x04, True, 6, 4),
                       ('Name', 0x0A, False, 0, 510), ('LvProp', 0x0B, False, 0, 0)]
    table_columns = [('ID', 0x04, True, 0, 4), ('fldPort', 0x0A, False, 0, 510), ('fldNote', 0x0A, False, 0, 510)]
    pages = [header_page(), maps.pages[0],
             definition(catalog_columns, 2, map_page << 8 | 0, map_page << 8 | 1, True),
             catalog.pages[0],
             definition(table_columns, count, map_page << 8 | 2, map_page << 8 | 3, False)] + table.pages
    with open(path, 'wb') as out:
        for page in pages:
            out.write(page)


if __name__ == '__main__':
    main()
