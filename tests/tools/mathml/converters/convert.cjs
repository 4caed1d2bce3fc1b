// Regenerates the fixtures: every formula of ../fixtures/formulas.tsv as
// MathJax 3 (TeX input, serialised MathML), KaTeX (output "mathml") and
// Temml write it, one <math> element a line, line N for formula N.
//
//   cd tests/tools/mathml/converters && npm ci && npm run convert
'use strict';
const fs = require('fs');
const path = require('path');

const {mathjax} = require('mathjax-full/js/mathjax.js');
const {TeX} = require('mathjax-full/js/input/tex.js');
const {AllPackages} = require('mathjax-full/js/input/tex/AllPackages.js');
const {liteAdaptor} = require('mathjax-full/js/adaptors/liteAdaptor.js');
const {RegisterHTMLHandler} = require('mathjax-full/js/handlers/html.js');
const {SerializedMmlVisitor} =
    require('mathjax-full/js/core/MmlTree/SerializedMmlVisitor.js');
const {STATE} = require('mathjax-full/js/core/MathItem.js');
const katex = require('katex');
const temml = require('temml');

const fixtures = path.join(__dirname, '..', 'fixtures');

RegisterHTMLHandler(liteAdaptor());
const page = mathjax.document('', {InputJax: new TeX({
  packages: AllPackages.filter((name) => name !== 'bussproofs'),
})});
const visitor = new SerializedMmlVisitor();

// One line: the converters' indentation between tags dropped.
const oneLine = (mathml) => mathml.replace(/>\s*\n\s*</g, '><').trim();

// Inline, as formulas stand in a text, but display for a numbered equation,
// which no converter numbers inline.
const display = (tex) => tex.includes('\\tag');

const converters = {
  mathjax: (tex) => visitor.visitTree(
      page.convert(tex, {display: display(tex), end: STATE.CONVERT}), page),
  katex: (tex) => {
    const html = katex.renderToString(
        tex, {output: 'mathml', displayMode: display(tex), throwOnError: true});
    return html.replace(/^<span class="katex">/, '').replace(/<\/span>$/, '');
  },
  temml: (tex) => temml.renderToString(
      tex, {displayMode: display(tex), throwOnError: true}),
};

const formulas = fs.readFileSync(path.join(fixtures, 'formulas.tsv'), 'utf8')
    .split('\n').filter((line) => line && !line.startsWith('#'))
    .map((line) => line.split('\t')[1]);
for (const [name, convert] of Object.entries(converters)) {
  const lines = formulas.map((tex) => {
    const mathml = oneLine(convert(tex));
    if (mathml.includes('\n') || !mathml.startsWith('<math')) {
      throw new Error(`${name}: ${tex}: not one <math> line: ${mathml}`);
    }
    return mathml;
  });
  fs.writeFileSync(path.join(fixtures, name + '.xml'), lines.join('\n') + '\n');
  console.log(`${name}: ${lines.length} formulas`);
}
