// The preview page: reads the formula as it is typed, shows the reading
// order, plays the sound and follows it. Every text from the input or the
// server goes into the page as text (textContent), never as markup.
'use strict';

(() => {
  const MATHML_NS = 'http://www.w3.org/1998/Math/MathML';
  const DEBOUNCE_MS = 250;
  const LANGUAGE_KEY = 'speak-serve-language';

  // The page's words: Dutch for the teachers it is made for, English as a
  // choice. Functions take what the text names; hints are lists of plain
  // text and {code} examples.
  const TEXTS = {
    nl: {
      pageTitle: 'Formule beluisteren · speak',
      title: 'Formule beluisteren',
      intro: 'Hoe de Nederlandse module een formule leest: de volgorde van ' +
          'de delen, de fragmenten die zij noemt en de woorden die een ' +
          'leerling hoort.',
      language: 'Taal',
      formula: 'Formule',
      inputFormat: 'Invoervorm',
      notation: 'Notatie',
      formulaNotation: 'Formule in de notatie van speak',
      formulaMathml: 'Formule als MathML',
      hintNotation: ['Bijvoorbeeld ', {code: '2 3/4 + x^2'}, ' of ',
        {code: '\\frac{1}{2} + \\sqrt{x}'},
        '. De lezing volgt terwijl u typt; Ctrl+Enter speelt haar af.'],
      hintMathml: ['Bijvoorbeeld ',
        {code: '<math><mfrac><mn>1</mn><mn>2</mn></mfrac></math>'},
        ': één <math>-element, zoals MathJax, KaTeX of Word het ' +
        'schrijven. De lezing volgt terwijl u typt; Ctrl+Enter speelt ' +
        'haar af.'],
      details: 'Details tonen',
      detailsHint: '(fragmentnamen, plaatsen, stijl van cijfergroepen)',
      digitGroups: 'Een komma tussen cijfers scheidt getallen: 1,2,3 is ' +
          'één twee drie (geen decimale komma)',
      placeNote: 'Plaats: het element van de formule waar de module de ' +
          'tekst neerzet, 2.1 is het eerste element in het tweede. Een ' +
          'getal staat op zijn laatste cijfer en een haakje heeft een tekst ' +
          'aan het begin en aan het eind, dus de plaatsen springen; de ' +
          'nummers ervoor tellen de teksten.',
      slots: {open: 'begin', close: 'eind'},
      why: 'waarom?',
      rulesTitle: 'Zo leest de module',
      rulesIntro: 'Deze regels liggen vast in de module; geen instelling ' +
          'of klankbank verandert ze.',
      // Each rule with one example: what is typed and what a pupil hears.
      rules: [
        {rule: 'Getallen van 21 tot 99 worden met de tientallen eerst ' +
             'gelezen.', typed: '45', heard: 'veertig vijf'},
        {rule: 'Functienamen (sin, cos, tan, log, ln …), indices (x₁) en ' +
             'matrices worden niet uitgesproken: de module heeft er geen ' +
             'fragmenten voor. De leesvolgorde zet ze als ‘niet ' +
             'uitgesproken’ op hun plaats; een leerling hoort daar niets.',
        typed: '\\sin(30^\\circ) = 0,5', heard: 'is gelijk aan nul komma vijf'},
        {rule: 'Het eind van een wortel, macht of breuk wordt niet ' +
             'uitgesproken: na het getal onder de wortel, de exponent of de ' +
             'noemer volgt meteen de rest van de formule.',
        typed: '\\sqrt{x+1} + 2',
        heard: 'vierkantswortel uit iks plus één plus twee'},
        {rule: 'Nullen aan het eind achter de decimale komma worden niet ' +
             'gelezen.', typed: '2,50', heard: 'twee komma vijf'},
        {rule: 'Een komma tussen cijfers is de decimale komma; een komma ' +
             'met een spatie erna scheidt twee getallen, zoals in een ' +
             'interval of een rij, en klinkt als een korte pauze.',
        typed: '[-2, 5]',
        heard: 'vierkant haakje openen min twee pauze vijf vierkant haakje ' +
             'sluiten'},
      ],
      example: 'Voorbeeld',
      heardAs: 'gehoord als',
      shown: 'Weergave',
      order: 'Leesvolgorde',
      place: 'Plaats',
      fragments: 'Fragmenten',
      dutch: 'Nederlands',
      textsLabel: 'Teksten in leesvolgorde',
      heard: 'Gehoord',
      play: 'Afspelen',
      stop: 'Stoppen',
      loading: 'Laden…',
      notSpoken: 'niet uitgesproken',
      noFragment: 'geen fragment',
      texts: (count) => `${count} ${count === 1 ? 'tekst' : 'teksten'}`,
      heardList: (words) => `Gehoord: ${words}`,
      notSpokenList: (forms) => `Niet uitgesproken: ${forms}`,
      at: (line, column) => line ? `Regel ${line}, kolom ${column}: ` :
          `Kolom ${column}: `,
      noMathml: 'MathML: niet beschikbaar in deze versie van speak',
      noServer: 'De server antwoordt niet',
      asTyped: 'Niet gelezen; zo getypt.',
      notShown: 'De formule kan niet als MathML worden getoond; zo getypt.',
      error: (status) => `fout ${status}`,
      warning: (w) => `Aangenomen (regel ${w.line}, kolom ${w.column}): ${w.message}`,
      sound: 'Geluid: ',
      soundNoServer: 'de server antwoordt niet',
      soundCannotPlay: 'kan niet afspelen',
      soundNeedsBank: 'Geluid: alleen uit een klankbank (start speak ' +
          'serve met --bank MAP).',
      footerSound: 'geluid',
      fromRecordings: (n) => `de opnamen van de klankbank (${n})`,
      fromPlaceholders: (n) => `voorlopige geluiden van espeak-ng in de ` +
          `klankbank (${n}), geen opnamen`,
      fromMixed: (r, p) => `de klankbank: ${r} opnamen en ${p} voorlopige ` +
          `geluiden van espeak-ng`,
      fromUnknownBank: 'de klankbank (zonder bank.tsv; of het opnamen zijn, ' +
          'is niet bekend)',
      fromEspeak: 'espeak-ng spreekt elk fragment uit (een voorproef, geen ' +
          'opnamen)',
      fromNothing: 'alleen uit een klankbank',
    },
    en: {
      pageTitle: 'Formula preview · speak',
      title: 'Formula preview',
      intro: 'How the Dutch module reads a formula: the order of its parts, ' +
          'the fragments it names and the words a pupil hears.',
      language: 'Language',
      formula: 'Formula',
      inputFormat: 'Input format',
      notation: 'Notation',
      formulaNotation: 'Formula in speak\'s notation',
      formulaMathml: 'Formula as MathML',
      hintNotation: ['For example ', {code: '2 3/4 + x^2'}, ' or ',
        {code: '\\frac{1}{2} + \\sqrt{x}'},
        '. The reading follows as you type; Ctrl+Enter plays it.'],
      hintMathml: ['For example ',
        {code: '<math><mfrac><mn>1</mn><mn>2</mn></mfrac></math>'},
        ': one <math> element, as MathJax, KaTeX or Word write it. The ' +
        'reading follows as you type; Ctrl+Enter plays it.'],
      details: 'Show details',
      detailsHint: '(fragment names, places, digit-group style)',
      digitGroups: 'A comma between digits separates numbers: 1,2,3 is ' +
          'one two three (no decimal comma)',
      placeNote: 'Place: the element of the formula where the module puts ' +
          'the text, 2.1 being the first element inside the second. A ' +
          'number stands at its last digit and a bracket has a text at its ' +
          'start and at its end, so places jump; the numbers before them ' +
          'count the texts.',
      slots: {open: 'open', close: 'close'},
      why: 'why?',
      rulesTitle: 'How the module reads',
      rulesIntro: 'These rules are fixed in the module; no setting or sound ' +
          'bank changes them.',
      rules: [
        {rule: 'Numbers from 21 to 99 are read tens first.', typed: '45',
          heard: 'veertig vijf (forty five)'},
        {rule: 'Function names (sin, cos, tan, log, ln …), subscripts (x₁) ' +
             'and matrices are not spoken: the module has no fragments for ' +
             'them. The reading order lists them as ‘not spoken’ in their ' +
             'place; a pupil hears nothing there.',
        typed: '\\sin(30^\\circ) = 0,5', heard: 'is gelijk aan nul komma vijf'},
        {rule: 'The end of a root, power or fraction is not spoken: the rest ' +
             'of the formula follows the radicand, exponent or denominator ' +
             'at once.', typed: '\\sqrt{x+1} + 2',
        heard: 'vierkantswortel uit iks plus één plus twee'},
        {rule: 'Trailing zeros after the decimal comma are not read.',
          typed: '2,50', heard: 'twee komma vijf'},
        {rule: 'A comma between digits is the decimal comma; a comma with a ' +
             'space after it separates two numbers, as in an interval or a ' +
             'list, and is heard as a short pause.', typed: '[-2, 5]',
        heard: 'vierkant haakje openen min twee pauze vijf vierkant haakje ' +
             'sluiten'},
      ],
      example: 'Example',
      heardAs: 'heard as',
      shown: 'As shown',
      order: 'Reading order',
      place: 'Place',
      fragments: 'Fragments',
      dutch: 'Dutch',
      textsLabel: 'Texts in reading order',
      heard: 'Heard',
      play: 'Play',
      stop: 'Stop',
      loading: 'Loading…',
      notSpoken: 'not spoken',
      noFragment: 'no fragment',
      texts: (count) => `${count} ${count === 1 ? 'text' : 'texts'}`,
      heardList: (words) => `Heard: ${words}`,
      notSpokenList: (forms) => `Not spoken: ${forms}`,
      at: (line, column) => line ? `Line ${line}, column ${column}: ` :
          `Column ${column}: `,
      noMathml: 'MathML: not available in this build of speak',
      noServer: 'The server does not answer',
      asTyped: 'Not read; shown as typed.',
      notShown: 'The formula cannot be shown as MathML; shown as typed.',
      error: (status) => `error ${status}`,
      warning: (w) => `Assumed (line ${w.line}, column ${w.column}): ${w.message}`,
      sound: 'Sound: ',
      soundNoServer: 'the server does not answer',
      soundCannotPlay: 'cannot play',
      soundNeedsBank: 'Sound: from a sound bank only (start speak serve ' +
          'with --bank DIR).',
      footerSound: 'sound',
      fromRecordings: (n) => `the recordings of the sound bank (${n})`,
      fromPlaceholders: (n) => `espeak-ng placeholders in the sound bank ` +
          `(${n}), no recordings`,
      fromMixed: (r, p) => `the sound bank: ${r} recordings and ${p} ` +
          `espeak-ng placeholders`,
      fromUnknownBank: 'the sound bank (without bank.tsv; whether they are ' +
          'recordings is not known)',
      fromEspeak: 'espeak-ng saying each fragment (a preview, no ' +
          'recordings)',
      fromNothing: 'from a sound bank only',
    },
  };
  let language = 'nl';
  const t = (key) => TEXTS[language][key];

  const $ = (id) => document.getElementById(id);
  const input = $('formula');
  const formulaLabel = $('formula-label');
  const digitGroups = $('digit-groups');
  const details = $('details');
  const rules = $('rules');
  const errorBox = $('error');
  const errorMessage = $('error-message');
  const errorLine = $('error-line');
  const display = $('display');
  const displayNote = $('display-note');
  const warningsNote = $('warnings');
  const list = $('texts');
  const heard = $('heard');
  const live = $('live');
  const playButton = $('play');
  const playLabel = $('play-label');
  const audio = $('audio');
  const audioNote = $('audio-note');
  const hint = $('hint');

  let health = {mathml: false, audio: null};
  let kind = 'notation';
  let asked = 0;          // the number of the latest reading asked for
  let reading = null;     // {body, json, fragmentText: [text index per fragment]}
  let audioBody = null;   // the request whose sound the audio element holds
  let audioUrl = null;
  let times = [];         // [{start, duration, text}] per heard fragment
  let shown = -1;         // the fragment highlighted
  let timer = 0;

  function make(tag, className, text) {
    const node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined) node.textContent = text;
    return node;
  }

  function requestBody() {
    const body = {};
    body[kind] = input.value;
    body.gloss = true;
    body.digit_groups = digitGroups.checked;
    body.lang = language;
    return JSON.stringify(body);
  }

  async function post(path, body) {
    return fetch(path, {
      method: 'POST',
      headers: {'Content-Type': 'application/json'},
      body,
    });
  }

  // --- The error under the input, with its column marked. ---

  // `line` (of a MathML error) counts from 1; a notation has one line.
  function showError(message, formula, column, line) {
    errorMessage.textContent =
        column > 0 ? t('at')(line, column) + message : message;
    errorLine.replaceChildren();
    if (column > 0) {
      const text = line ? (formula.split('\n')[line - 1] || '') : formula;
      const chars = Array.from(text);  // columns count code points
      const at = chars[column - 1];
      errorLine.append(chars.slice(0, column - 1).join(''));
      const mark = make('mark', at === undefined || at === '\n' ? 'end' : '',
                        at === undefined || at === '\n' ? ' ' : at);
      errorLine.append(mark);
      errorLine.append(chars.slice(column).join(''));
    }
    errorLine.hidden = column <= 0;
    errorBox.hidden = false;
    input.setAttribute('aria-invalid', 'true');
  }

  function hideError() {
    errorBox.hidden = true;
    input.removeAttribute('aria-invalid');
  }

  // --- The formula as shown. ---

  // MathML from the server, taken in as XML: only MathML elements and
  // plain attributes are kept, so nothing in it can run or link.
  function mathNode(text) {
    const doc = new DOMParser().parseFromString(text, 'application/xml');
    const root = doc.documentElement;
    if (doc.getElementsByTagName('parsererror').length > 0 ||
        root.namespaceURI !== MATHML_NS) {
      return null;
    }
    for (const node of [root, ...root.getElementsByTagName('*')]) {
      if (node.namespaceURI !== MATHML_NS) return null;
      for (const attribute of [...node.attributes]) {
        const name = attribute.name.toLowerCase();
        if (name.startsWith('on') || name.includes('href') ||
            name === 'style' || name === 'src') {
          node.removeAttribute(attribute.name);
        }
      }
    }
    return document.importNode(root, true);
  }

  // The formula of a reading (`json`), or with none (an error) the
  // formula as typed.
  function showFormula(json) {
    display.replaceChildren();
    displayNote.textContent = '';
    const math = json && typeof json.mathml === 'string' ?
        mathNode(json.mathml) : null;
    if (math) {
      display.append(math);
      return;
    }
    if (input.value.trim() !== '') {
      display.append(make('code', 'notation', input.value));
      displayNote.textContent = t(json ? 'notShown' : 'asTyped');
    }
  }

  // The elements of the shown formula that a text belongs to.
  function partsOf(text) {
    if (!text || !text.part) return [];
    return display.querySelectorAll(`[data-place="${CSS.escape(text.part)}"]`);
  }

  // --- The reading order. ---

  // The place of a text, shown with the details: "3", "1.2", "1 begin".
  function placeLabel(text) {
    const place = make('span', 'place', text.place === '' ? '0' : text.place);
    if (text.slot !== 'own') {
      place.append(' ', make('span', 'slot', t('slots')[text.slot] || text.slot));
    }
    return place;
  }

  // Whether place `a` ("2.10", "3 open") comes before `b` in reading order.
  function placeBefore(a, b) {
    const parts = (place) => place.split(' ')[0].split('.').map(Number);
    const x = parts(a);
    const y = parts(b);
    for (let i = 0; i < Math.min(x.length, y.length); ++i) {
      if (x[i] !== y[i]) return x[i] < y[i];
    }
    return x.length < y.length;
  }

  // A row for a part that the module does not speak, among the texts at
  // its place in reading order; it has no number of its own.
  function addSilentRow(part) {
    const row = make('li', 'silent');
    const names = make('span', 'names');
    names.append(make('span', 'form', part.form));
    const glosses = make('span', 'glosses', t('notSpoken') + ' ');
    const why = make('a', 'why', t('why'));
    why.href = '#rules';
    why.addEventListener('click', (event) => {
      event.preventDefault();
      rules.open = true;
      rules.scrollIntoView({block: 'start'});
      rules.querySelector('summary').focus();
    });
    glosses.append(why);
    row.append(placeLabel({place: part.place, slot: 'own'}), names, glosses);
    const next = [...list.children].find((other) =>
      other.dataset.place !== undefined &&
      placeBefore(part.place, other.dataset.place));
    list.insertBefore(row, next || null);
    // The part's elements: those at its place or inside it ("4.1" of 4).
    for (const shown of display.querySelectorAll('[data-place]')) {
      const place = shown.getAttribute('data-place');
      if (place === part.place || place.startsWith(part.place + '.')) {
        shown.classList.add('silent');
      }
    }
  }

  // The row of text `index` of the reading.
  function rowOf(index) {
    return list.querySelector(`li[data-index="${index}"]`);
  }

  function showReading(json, body) {
    reading = {body, json, fragmentText: []};
    list.replaceChildren();
    heard.replaceChildren();
    json.texts.forEach((text, index) => {
      const row = make('li');
      row.dataset.index = index;
      row.dataset.place = text.place === '' ? '0' : text.place;
      const names = make('span', 'names');
      for (const fragment of text.fragments) names.append(make('code', '', fragment));
      const glosses = make('span', 'glosses', (text.glosses || []).join(' · '));
      if (text.fragments.length === 0) {
        row.classList.add('empty');
        glosses.textContent = t('noFragment');
      }
      row.append(placeLabel(text), names, glosses);
      list.append(row);
      for (let k = 0; k < text.fragments.length; ++k) {
        reading.fragmentText.push(index);
      }
    });
    const words = json.glosses || json.sequence;
    words.forEach((word, k) => {
      if (k > 0) heard.append(' ');
      const span = make('span', 'word', word);
      span.dataset.fragment = k;
      heard.append(span);
    });
    showFormula(json);
    // MathML read by its evident meaning: what was assumed, one line each.
    warningsNote.textContent = (json.warnings || []).map(t('warning')).join('\n');
    const silent = json.silent || [];
    for (const part of silent) addSilentRow(part);
    const count = json.texts.length;
    live.textContent = `${t('texts')(count)}. ${t('heardList')(words.join(' '))}` +
        (silent.length > 0 ?
          `. ${t('notSpokenList')(silent.map((p) => p.form).join(', '))}` : '');
    playButton.disabled = json.sequence.length === 0 || !health.audio;
  }

  function clearReading() {
    reading = null;
    warningsNote.textContent = '';
    list.replaceChildren();
    heard.replaceChildren();
    playButton.disabled = true;
  }

  // The note under the reading when nothing went wrong with the sound.
  function resetAudioNote() {
    audioNote.textContent = health.audio ? '' : t('soundNeedsBank');
    audioNote.classList.remove('bad');
  }

  // A sound error, beside Play.
  function soundError(text) {
    audioNote.textContent = text;
    audioNote.classList.add('bad');
    setPlaying(false);
  }

  async function update() {
    stop();
    resetAudioNote();  // a sound error belongs to the formula before
    const formula = input.value;
    const mine = ++asked;
    if (formula.trim() === '') {
      hideError();
      clearReading();
      showFormula(null);
      live.textContent = '';
      return;
    }
    if (kind === 'mathml' && !health.mathml) {
      clearReading();
      display.replaceChildren();
      displayNote.textContent = '';
      showError(t('noMathml'), formula, 0);
      live.textContent = '';
      return;
    }
    const body = requestBody();
    let response;
    let json;
    try {
      response = await post('/api/read', body);
      json = await response.json();
    } catch (error) {
      if (mine === asked) showError(`${t('noServer')} (${error.message})`, formula, 0);
      return;
    }
    if (mine !== asked) return;  // a newer reading is on its way
    list.dataset.formula = formula;  // what the list stands for now
    if (response.ok) {
      hideError();
      showReading(json, body);
      return;
    }
    clearReading();
    showFormula(null);
    const problem = json.error || {message: t('error')(response.status)};
    showError(problem.message, formula, problem.column || 0, problem.line);
    live.textContent = errorMessage.textContent;
  }

  function later() {
    clearTimeout(timer);
    timer = setTimeout(update, DEBOUNCE_MS);
  }

  // --- Playing and following along. ---

  function highlight(fragment) {
    if (fragment === shown) return;
    for (const node of document.querySelectorAll('.now')) {
      node.classList.remove('now');
      node.removeAttribute('aria-current');
    }
    shown = fragment;
    if (fragment < 0 || !reading) return;
    const index = times[fragment].text;
    const row = rowOf(index);
    if (row) {
      row.classList.add('now');
      row.setAttribute('aria-current', 'true');
      row.scrollIntoView({block: 'nearest'});
    }
    const word = heard.children[fragment];
    if (word) word.classList.add('now');
    for (const part of partsOf(reading.json.texts[index])) {
      part.classList.add('now');
    }
  }

  // The fragment heard at `time`: the last one that has started (a gap
  // keeps the one before it).
  function fragmentAt(time) {
    let found = -1;
    for (let k = 0; k < times.length && times[k].start <= time; ++k) found = k;
    return found;
  }

  function follow() {
    if (audio.paused) return;
    highlight(fragmentAt(audio.currentTime));
    requestAnimationFrame(follow);
  }

  function setPlaying(playing) {
    playLabel.textContent = t(playing ? 'stop' : 'play');
    playButton.querySelector('.icon').textContent = playing ? '■' : '▶';
    playButton.setAttribute('aria-pressed', playing ? 'true' : 'false');
  }

  function stop() {
    if (!audio.paused) audio.pause();
    highlight(-1);
    setPlaying(false);
  }

  // Row data for following: when each text starts and ends in the sound.
  function markRows() {
    for (const row of list.children) {
      delete row.dataset.start;
      delete row.dataset.end;
    }
    times.forEach((time) => {
      const row = rowOf(time.text);
      if (!row) return;
      if (row.dataset.start === undefined) row.dataset.start = time.start;
      row.dataset.end = time.start + time.duration;
    });
  }

  async function play() {
    if (!audio.paused) {
      stop();
      return;
    }
    if (!reading) return;
    const wanted = reading;
    if (audioBody !== wanted.body) {
      playLabel.textContent = t('loading');
      resetAudioNote();
      let response;
      try {
        response = await post('/api/audio', wanted.body);
      } catch (error) {
        soundError(`${t('sound')}${t('soundNoServer')} (${error.message})`);
        return;
      }
      if (!response.ok) {
        const json = await response.json().catch(() => ({}));
        soundError(t('sound') +
            ((json.error && json.error.message) || t('error')(response.status)));
        return;
      }
      const pairs = JSON.parse(response.headers.get('X-Fragment-Times') || '[]');
      const blob = await response.blob();
      if (reading !== wanted) return;  // the formula changed meanwhile
      if (audioUrl) URL.revokeObjectURL(audioUrl);
      audioUrl = URL.createObjectURL(blob);
      audio.src = audioUrl;
      audioBody = wanted.body;
      times = pairs.map(([start, duration], k) =>
        ({start, duration, text: wanted.fragmentText[k]}));
      markRows();
    } else {
      markRows();
    }
    audio.currentTime = 0;
    try {
      await audio.play();
    } catch (error) {
      soundError(`${t('sound')}${t('soundCannotPlay')} (${error.message})`);
    }
  }

  audio.addEventListener('play', () => {
    setPlaying(true);
    requestAnimationFrame(follow);
  });
  audio.addEventListener('timeupdate', () => {
    if (!audio.paused) highlight(fragmentAt(audio.currentTime));
  });
  audio.addEventListener('pause', () => stop());
  audio.addEventListener('ended', () => stop());

  // --- Input. ---

  // The labels and hint of the input kind chosen.
  function showKind() {
    formulaLabel.textContent =
        t(kind === 'mathml' ? 'formulaMathml' : 'formulaNotation');
    hint.replaceChildren(...t(kind === 'mathml' ? 'hintMathml' : 'hintNotation')
        .map((part) => typeof part === 'string' ? part : make('code', '', part.code)));
  }

  function setKind(value) {
    kind = value;
    showKind();
    update();
  }

  // What the sound is made of, as the server says: a bank's recordings
  // or placeholders (from its bank.tsv), or espeak-ng.
  function soundSource() {
    if (health.audio === 'espeak-ng') return t('fromEspeak');
    if (health.audio !== 'bank') return t('fromNothing');
    const bank = health.bank;
    if (!bank) return t('fromUnknownBank');
    if (bank.placeholders === 0) return t('fromRecordings')(bank.recordings);
    if (bank.recordings === 0) return t('fromPlaceholders')(bank.placeholders);
    return t('fromMixed')(bank.recordings, bank.placeholders);
  }

  function footerText() {
    return `speak ${health.version || ''} · ${t('footerSound')}: ${soundSource()}`;
  }

  // The panel of the module's fixed rules, each with its example.
  function showRules() {
    const list = $('rules-list');
    list.replaceChildren(...t('rules').map((rule) => {
      const item = make('li', '', rule.rule + ' ');
      const example = make('span', 'example', `${t('example')}: `);
      example.append(make('code', '', rule.typed), ` ${t('heardAs')} `,
                     make('q', '', rule.heard));
      item.append(example);
      return item;
    }));
  }

  // Fragment names, places and the digit-group style show with the
  // details only; hidden, the style goes back to the usual one.
  function showDetails() {
    document.body.classList.toggle('details', details.checked);
    if (!details.checked && digitGroups.checked) {
      digitGroups.checked = false;
      update();
    }
  }

  // Every label in `value` ('nl' or 'en'); the reading shown is made again
  // in that language.
  function setLanguage(value) {
    language = TEXTS[value] ? value : 'nl';
    document.documentElement.lang = language;
    document.title = t('pageTitle');
    for (const node of document.querySelectorAll('[data-text]')) {
      node.textContent = t(node.dataset.text);
    }
    for (const node of document.querySelectorAll('[data-label]')) {
      node.setAttribute('aria-label', t(node.dataset.label));
    }
    $(`language-${language}`).checked = true;
    showKind();
    showRules();
    setPlaying(!audio.paused);
    if (document.body.dataset.ready) {
      $('footer').textContent = footerText();
      update();
    }
    try {
      localStorage.setItem(LANGUAGE_KEY, language);
    } catch (error) {
      // Storage refused (a private window): the choice lasts this visit.
    }
  }

  input.addEventListener('input', later);
  digitGroups.addEventListener('change', update);
  details.addEventListener('change', showDetails);
  for (const radio of document.querySelectorAll('input[name="kind"]')) {
    radio.addEventListener('change', () => setKind(radio.value));
  }
  for (const radio of document.querySelectorAll('input[name="language"]')) {
    radio.addEventListener('change', () => setLanguage(radio.value));
  }
  playButton.addEventListener('click', play);
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      clearTimeout(timer);
      update().then(play);
    } else if (event.key === 'Escape' && !audio.paused) {
      stop();
    }
  });

  async function start() {
    let stored = null;
    try {
      stored = localStorage.getItem(LANGUAGE_KEY);
    } catch (error) {
      // No storage: Dutch.
    }
    setLanguage(stored || 'nl');
    showDetails();
    try {
      const response = await fetch('/api/health');
      health = await response.json();
    } catch (error) {
      showError(t('noServer'), '', 0);
    }
    $('footer').textContent = footerText();
    document.body.dataset.ready = 'true';
    update();
  }
  start();
})();
