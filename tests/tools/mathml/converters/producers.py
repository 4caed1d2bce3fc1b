#!/usr/bin/env python3
"""Regenerates the document-tool fixtures: every formula of
../fixtures/formulas.tsv as pandoc (--mathml), LaTeXML (latexmlmath --pmml)
and LibreOffice (a pandoc .docx opened and saved as .odt; each formula
object's MathML) write it, one <math> element a line, line N for formula N.

  python3 tests/tools/mathml/converters/producers.py

Needs Debian's pandoc, latexml and libreoffice-writer-nogui with
libreoffice-math-nogui (scripts/setup.sh --fixtures); not needed to build or
test. A formula a tool cannot convert is written as an <merror>, so that the
test names it.
"""
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile
import zipfile
import xml.dom.minidom

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, '..', 'fixtures')


def formulas():
    with open(os.path.join(FIXTURES, 'formulas.tsv'), encoding='utf-8') as f:
        return [line.rstrip('\n').split('\t')[1] for line in f
                if line.strip() and not line.startswith('#')]


def one_line(mathml):
    """The tool's indentation between tags dropped, the declaration too."""
    mathml = re.sub(r'^<\?xml[^>]*\?>\s*', '', mathml.strip())
    return re.sub(r'>\s*\n\s*<', '><', mathml).strip()


def failed(tool, tex, why):
    print(f'{tool}: {tex}: {why}', file=sys.stderr)
    return '<math><merror><mtext>not converted</mtext></merror></math>'


def display(tex):
    # Inline, as formulas stand in a text; a numbered equation is display.
    return '\\tag' in tex


def markdown(texs):
    """One paragraph a formula, for pandoc's TeX math reader, each marked
    with its number (Fn:) so that a formula a tool drops shifts no other."""
    return '\n\n'.join(('F%d: ' % n) + (('$$%s$$' if display(t) else '$%s$') % t)
                       for n, t in enumerate(texs)) + '\n'


def marked(texs, paragraphs):
    """The paragraph of each formula, by its mark; None where it is lost."""
    by_mark = {}
    for paragraph in paragraphs:
        mark = re.search(r'F(\d+):', paragraph)
        if mark:
            by_mark.setdefault(int(mark.group(1)), paragraph)
    return [by_mark.get(n) for n in range(len(texs))]


def pandoc(texs):
    html = subprocess.run(['pandoc', '--mathml', '-f', 'markdown', '-t',
                           'html'], input=markdown(texs), text=True,
                          capture_output=True, check=True).stdout
    paragraphs = marked(texs, re.findall(r'<p>(.*?)</p>', html, re.S))
    out = []
    for tex, paragraph in zip(texs, paragraphs):
        found = re.findall(r'<math.*?</math>', paragraph or '', re.S)
        out.append(one_line(found[0]) if len(found) == 1 else
                   failed('pandoc', tex, paragraph))
    return out


def latexml_one(tex):
    # On standard input: a formula such as -7 is no option.
    run = subprocess.run(['latexmlmath', '--quiet', '--preload=amsmath',
                          '--preload=amssymb', '--preload=cancel',
                          '--pmml=-', '-'],
                         input=tex, text=True, capture_output=True)
    if run.returncode != 0 or '<math' not in run.stdout:
        return failed('latexml', tex, run.stderr.strip().splitlines()[-1:])
    return one_line(run.stdout)


def latexml(texs):
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        return list(pool.map(latexml_one, texs))


def libreoffice(texs):
    with tempfile.TemporaryDirectory() as tmp:
        docx = os.path.join(tmp, 'formulas.docx')
        subprocess.run(['pandoc', '-f', 'markdown', '-o', docx],
                       input=markdown(texs), text=True, check=True)
        subprocess.run(['soffice', '--headless', '-env:UserInstallation=file://'
                        + os.path.join(tmp, 'profile'), '--convert-to', 'odt',
                        '--outdir', tmp, docx], check=True,
                       capture_output=True)
        with zipfile.ZipFile(os.path.join(tmp, 'formulas.odt')) as odt:
            content = odt.read('content.xml').decode('utf-8')
            # The formula objects in the order the text holds them, one a
            # paragraph.
            # The formula objects after each formula's mark, in the order
            # the text holds them.
            objects = [[] for _ in texs]
            mark = None
            for found in re.finditer(
                    r'F(\d+):|<draw:object xlink:href="\./([^"]+)"', content):
                if found.group(1):
                    mark = int(found.group(1))
                elif mark is not None and mark < len(texs):
                    objects[mark].append(found.group(2))
            out = []
            for tex, names in zip(texs, objects):
                if len(names) != 1:
                    out.append(failed('libreoffice', tex, names))
                    continue
                out.append(one_line(odt.read(names[0] + '/content.xml')
                                    .decode('utf-8')))
            return out


def main():
    texs = formulas()
    tools = {'pandoc': pandoc, 'latexml': latexml, 'libreoffice': libreoffice}
    for name in sys.argv[1:] or tools:  # all, or the tools named
        convert = tools[name]
        lines = convert(texs)
        assert len(lines) == len(texs), name
        for line in lines:
            assert '\n' not in line and line.startswith('<math'), line
            xml.dom.minidom.parseString(line)  # well-formed
        with open(os.path.join(FIXTURES, name + '.xml'), 'w',
                  encoding='utf-8') as f:
            f.write('\n'.join(lines) + '\n')
        print(f'{name}: {len(lines)} formulas')


if __name__ == '__main__':
    main()
