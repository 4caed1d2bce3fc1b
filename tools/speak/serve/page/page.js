// The preview page: reads the formula as it is typed, shows the reading
// order, plays the sound and follows it. Every text from the input or the
// server goes into the page as text (textContent), never as markup.
'use strict';

(() => {
  const MATHML_NS = 'http://www.w3.org/1998/Math/MathML';
  const DEBOUNCE_MS = 250;
  const $ = (id) => document.getElementById(id);
  const input = $('formula');
  const formulaLabel = $('formula-label');
  const digitGroups = $('digit-groups');
  const errorBox = $('error');
  const errorMessage = $('error-message');
  const errorLine = $('error-line');
  const display = $('display');
  const displayNote = $('display-note');
  const list = $('texts');
  const heard = $('heard');
  const live = $('live');
  const playButton = $('play');
  const playLabel = $('play-label');
  const audio = $('audio');
  const audioNote = $('audio-note');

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
    errorMessage.textContent = column > 0 ?
        (line ? `Line ${line}, column ${column}: ` : `Column ${column}: `) +
            message :
        message;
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

  function showFormula(json) {
    display.replaceChildren();
    const math = json && typeof json.mathml === 'string' ?
        mathNode(json.mathml) : null;
    if (math) {
      display.append(math);
      displayNote.textContent = '';
      return;
    }
    if (input.value.trim() !== '') {
      display.append(make('code', 'notation', input.value));
      displayNote.textContent =
          'MathML: not available in this build; the formula is shown as ' +
          'typed.';
    } else {
      displayNote.textContent = '';
    }
  }

  // The elements of the shown formula that a text belongs to.
  function partsOf(text) {
    if (!text || !text.part) return [];
    return display.querySelectorAll(`[data-place="${CSS.escape(text.part)}"]`);
  }

  // --- The reading order. ---

  function placeLabel(text) {
    const place = make('span', 'place', text.place === '' ? '0' : text.place);
    if (text.slot !== 'own') place.append(' ', make('span', 'slot', text.slot));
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
    row.append(placeLabel({place: part.place, slot: 'own'}), names,
               make('span', 'glosses', 'not spoken'));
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
        glosses.textContent = 'no fragment';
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
    const silent = json.silent || [];
    for (const part of silent) addSilentRow(part);
    const count = json.texts.length;
    live.textContent = `${count} ${count === 1 ? 'text' : 'texts'}. ` +
        `Heard: ${words.join(' ')}` +
        (silent.length > 0 ? `. Not spoken: ${silent.map((p) => p.form).join(', ')}` : '');
    playButton.disabled = json.sequence.length === 0 || !health.audio;
  }

  function clearReading() {
    reading = null;
    list.replaceChildren();
    heard.replaceChildren();
    playButton.disabled = true;
  }

  async function update() {
    stop();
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
      showError('MathML: not available in this build', formula, 0);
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
      if (mine === asked) showError(`The server does not answer (${error.message})`, formula, 0);
      return;
    }
    if (mine !== asked) return;  // a newer reading is on its way
    if (response.ok) {
      hideError();
      showReading(json, body);
      return;
    }
    clearReading();
    showFormula(null);
    const problem = json.error || {message: `error ${response.status}`};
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
    playLabel.textContent = playing ? 'Stop' : 'Play';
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
      playLabel.textContent = 'Loading…';
      audioNote.textContent = '';
      let response;
      try {
        response = await post('/api/audio', wanted.body);
      } catch (error) {
        audioNote.textContent = `Sound: the server does not answer (${error.message})`;
        setPlaying(false);
        return;
      }
      if (!response.ok) {
        const json = await response.json().catch(() => ({}));
        audioNote.textContent = 'Sound: ' +
            ((json.error && json.error.message) || `error ${response.status}`);
        setPlaying(false);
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
      audioNote.textContent = `Sound: cannot play (${error.message})`;
      setPlaying(false);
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

  function setKind(value) {
    kind = value;
    formulaLabel.textContent = kind === 'mathml' ?
        'Formula as MathML' : "Formula in speak's notation";
    update();
  }

  input.addEventListener('input', later);
  digitGroups.addEventListener('change', update);
  for (const radio of document.querySelectorAll('input[name="kind"]')) {
    radio.addEventListener('change', () => setKind(radio.value));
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
    try {
      const response = await fetch('/api/health');
      health = await response.json();
    } catch (error) {
      showError('The server does not answer', '', 0);
    }
    const footer = $('footer');
    footer.textContent = `speak ${health.version || ''} · sound: ` +
        (health.audio === 'bank' ? 'the recordings of the sound bank' :
         health.audio === 'espeak-ng' ?
         'espeak-ng saying each fragment (a preview, not the recordings)' :
         'not available');
    if (!health.audio) audioNote.textContent = 'Sound: not available';
    document.body.dataset.ready = 'true';
    update();
  }
  start();
})();
