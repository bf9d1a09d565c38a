#!/usr/bin/env python3
"""Writes the small hostile .xlsx files the reader tests and the fuzz corpus use.

Each is a minimal workbook (workbook, its relationships, one sheet, optional
styles) whose sheet holds one trap. Run from this folder; the files are
committed, so the tests never need Python.
"""
import zipfile

WORKBOOK = ('<?xml version="1.0" encoding="UTF-8"?>'
            '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
            'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
            '<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>')
RELS = ('<?xml version="1.0" encoding="UTF-8"?>'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" '
        'Target="worksheets/sheet1.xml"/></Relationships>')
# Style 1 shows numbers as dates (built-in format 14).
STYLES = ('<?xml version="1.0" encoding="UTF-8"?>'
          '<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
          '<cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="14"/></cellXfs></styleSheet>')


def sheet(data):
    return ('<?xml version="1.0" encoding="UTF-8"?>'
            '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
            '<sheetData>' + data + '</sheetData></worksheet>')


def write(name, sheet_xml, level=9):
    with zipfile.ZipFile(name, 'w', zipfile.ZIP_DEFLATED, compresslevel=level) as z:
        z.writestr('xl/workbook.xml', WORKBOOK)
        z.writestr('xl/_rels/workbook.xml.rels', RELS)
        z.writestr('xl/styles.xml', STYLES)
        z.writestr('xl/worksheets/sheet1.xml', sheet_xml)


HEADER = '<row r="1"><c r="A1" t="inlineStr"><is><t>名称</t></is></c></row>'


def one(ref, row_attr=None, value='<v>1</v>', style=''):
    row = row_attr if row_attr else ''.join(ch for ch in ref if ch.isdigit()) or '2'
    return sheet(HEADER + '<row r="%s"><c r="%s"%s>%s</c></row>' % (row, ref, style, value))


write('column_zzzzzz.xlsx', one('ZZZZZZ1', '2'))
write('row_2000000000.xlsx', one('A2000000000'))
write('row_attribute_2000000000.xlsx', sheet(HEADER + '<row r="2000000000"><c><v>1</v></c></row>'))
write('column_overflow.xlsx', one('AAAAAAAAAAAAAA1', '2'))
write('column_xfe.xlsx', one('XFE2'))
write('row_1048577.xlsx', one('A1048577'))
write('last_cell_xfd1048576.xlsx', one('XFD1048576'))
write('date_1e300.xlsx', one('A2', value='<v>1e300</v>', style=' s="1"'))
write('date_negative.xlsx', one('A2', value='<v>-1</v>', style=' s="1"'))
# 150 MB of blanks inside the sheet, and 150 MB of empty elements: a few
# hundred KB on disk each.
write('inflates_150mb.xlsx', sheet(HEADER + ' ' * (150 << 20)))
write('inflates_150mb_elements.xlsx', sheet(HEADER + '<x/>' * (150 << 18)))
