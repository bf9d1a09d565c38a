#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz corpus, their parts stored, not
deflated, so that the fuzzer's changes reach the XML inside: the
LibreOffice-made .xlsx test files repacked, and one small workbook with every
kind of cell the reader knows. Run from this folder. The committed corpus
began with these seeds; `scripts/fuzz --save-corpus` keeps what adds coverage,
named by content.
"""
import glob
import os
import zipfile

FIXED = (1980, 1, 1, 0, 0, 0)


def stored(name, parts):
    with zipfile.ZipFile(name, 'w', zipfile.ZIP_STORED) as out:
        for part, data in parts:
            out.writestr(zipfile.ZipInfo(part, date_time=FIXED), data, zipfile.ZIP_STORED)


os.makedirs('corpus', exist_ok=True)
for path in sorted(glob.glob('../tests/reports/data/calc/*.xlsx')):
    with zipfile.ZipFile(path) as src:
        stored('corpus/stored_' + os.path.basename(path), [(i.filename, src.read(i)) for i in src.infolist()])

NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
stored('corpus/stored_every_cell.xlsx', [
    ('xl/workbook.xml',
     '<workbook %s xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
     '<workbookPr date1904="0"/><sheets><sheet name="其他" sheetId="2" r:id="rId2"/>'
     '<sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>' % NS),
    ('xl/_rels/workbook.xml.rels',
     '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
     '<Relationship Id="rId1" Target="worksheets/sheet1.xml"/>'
     '<Relationship Id="rId2" Target="/xl/worksheets/sheet2.xml"/></Relationships>'),
    ('xl/sharedStrings.xml',
     '<sst %s><si><t>名称</t></si><si><r><t>王</t></r><r><t>五</t></r><rPh><t>ワン</t></rPh></si></sst>' % NS),
    ('xl/styles.xml',
     '<styleSheet %s><numFmts><numFmt numFmtId="164" formatCode="000000"/>'
     '<numFmt numFmtId="165" formatCode="[Red]&quot;d&quot;0.00"/><numFmt numFmtId="166" formatCode="yyyy/m/d h:mm"/>'
     '</numFmts><cellXfs><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="165"/>'
     '<xf numFmtId="166"/></cellXfs></styleSheet>' % NS),
    ('xl/worksheets/sheet1.xml',
     '<worksheet %s><sheetData>'
     '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>卡号</t></is></c>'
     '<c t="str"><v>公式</v></c><c r="D1" t="b"><v>1</v></c><c r="E1" t="e"><v>#N/A</v></c></row>'
     '<row r="2"><c r="A2" t="s"><v>1</v></c><c r="B2" s="2"><v>1001</v></c><c r="C2" s="1"><v>45000</v></c>'
     '<c r="D2" s="4"><v>45000.5</v></c><c r="E2" s="3"><v>-12.5</v></c><c r="F2"><v>1e-7</v></c></row>'
     '<row><c><v>3</v></c><c r="C3" s="1"><v>60</v></c></row>'
     '<row r="5"><c r="B5" t="s"/></row>'
     '<row r="4"><c r="B4"><v>4</v></c><c r="A4"><v>4</v></c></row>'
     '</sheetData></worksheet>' % NS),
    ('xl/worksheets/sheet2.xml', '<worksheet %s><sheetData/></worksheet>' % NS),
])
