"""Writes the LibreOffice flat spreadsheet that tst_xlsclients converts to .xls
and reads back: number formats, dates on both sides of 1900 and 2100,
formulas with text, error, boolean and empty results, long texts.

usage: fods_make.py OUT.fods
"""
import sys
from xml.sax.saxutils import quoteattr, escape

HEAD = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
"""

# Number styles: name -> XML body
STYLES = {
    "gunay": '<number:date-style style:name="gunay"><number:day number:style="long"/><number:text>.</number:text><number:month number:style="long"/><number:text>.</number:text><number:year number:style="long"/></number:date-style>',
    "kisa": '<number:date-style style:name="kisa"><number:day/><number:text>/</number:text><number:month/><number:text>/</number:text><number:year/></number:date-style>',
    "uzun": '<number:date-style style:name="uzun" number:language="tr" number:country="TR"><number:day number:style="long"/><number:text> </number:text><number:month number:textual="true" number:style="long"/><number:text> </number:text><number:year number:style="long"/></number:date-style>',
    "saat": '<number:time-style style:name="saat"><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/></number:time-style>',
    "gecen": '<number:time-style style:name="gecen" number:truncate-on-overflow="false"><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long"/></number:time-style>',
    "zaman": '<number:date-style style:name="zaman"><number:day number:style="long"/><number:text>.</number:text><number:month number:style="long"/><number:text>.</number:text><number:year number:style="long"/><number:text> </number:text><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/></number:date-style>',
    "para": '<number:number-style style:name="para"><number:number number:decimal-places="2" number:min-integer-digits="1" number:grouping="true"/></number:number-style>',
    "yuzde": '<number:percentage-style style:name="yuzde"><number:number number:decimal-places="0" number:min-integer-digits="1"/><number:text>%</number:text></number:percentage-style>',
}


def cell(kind, value=None, style=None, formula=None, shown=None):
    attrs = []
    if style:
        attrs.append('table:style-name="c_%s"' % style)
    if formula:
        attrs.append("table:formula=%s" % quoteattr("of:" + formula))
    if kind == "string":
        attrs.append('office:value-type="string"')
        return "<table:table-cell %s><text:p>%s</text:p></table:table-cell>" % (
            " ".join(attrs), escape(value))
    if kind == "date":
        attrs.append('office:value-type="date" office:date-value="%s"' % value)
    elif kind == "time":
        attrs.append('office:value-type="time" office:time-value="%s"' % value)
    elif kind == "bool":
        attrs.append('office:value-type="boolean" office:boolean-value="%s"' % value)
    elif kind == "percent":
        attrs.append('office:value-type="percentage" office:value="%s"' % value)
    elif kind == "float":
        attrs.append('office:value-type="float" office:value="%s"' % value)
    return "<table:table-cell %s/>" % " ".join(attrs)


def main():
    rows = [
        [cell("string", "Tarih"), cell("string", "Kısa"), cell("string", "Uzun"),
         cell("string", "Saat"), cell("string", "Geçen"), cell("string", "Zaman"),
         cell("string", "Formül"), cell("string", "Para"), cell("string", "Not")],
        [cell("date", "2101-03-01", "gunay"), cell("date", "2031-12-31", "kisa"),
         cell("date", "2024-02-29", "uzun"), cell("time", "PT18H00M00S", "saat"),
         cell("time", "PT12H30M05S", "gecen"), cell("date", "2100-03-01T12:30:00", "zaman"),
         cell("string", "abc", formula='="ab"&"c"'), cell("float", "1234.5", "para"),
         cell("string", "ş" * 9000)],
        [cell("date", "9999-12-31", "gunay"), cell("date", "2020-01-01", "kisa"),
         cell("date", "1900-03-01", "uzun"), cell("time", "PT00H05M00S", "saat"),
         cell("time", "PT36H00M00S", "gecen"), cell("date", "2400-02-29T23:59:59", "zaman"),
         cell("float", "0", formula="=1/0"), cell("percent", "0.25", "yuzde"),
         cell("string", "a" * 20000)],
        [cell("date", "1850-06-15", "gunay"), cell("date", "1899-12-30", "kisa"),
         cell("date", "2100-02-28", "uzun"), cell("float", "0.5"),
         cell("float", "1.25", "gecen"), cell("date", "1850-06-15T06:00:00", "zaman"),
         cell("bool", "true", formula="=TRUE()"), cell("float", "-0.5", "para"),
         cell("string", "", formula='=""')],
    ]
    out = [HEAD]
    for name, body in STYLES.items():
        out.append(body)
        out.append('<style:style style:name="c_%s" style:family="table-cell" '
                   'style:data-style-name="%s"/>' % (name, name))
    out.append("</office:automatic-styles><office:body><office:spreadsheet>")
    out.append('<table:table table:name="Biçimler">')
    for r in rows:
        out.append("<table:table-row>%s</table:table-row>" % "".join(r))
    out.append("</table:table></office:spreadsheet></office:body></office:document>")
    with open(sys.argv[1], "w", encoding="utf-8") as f:
        f.write("\n".join(out))


if __name__ == "__main__":
    main()
