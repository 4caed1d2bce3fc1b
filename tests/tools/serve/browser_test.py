#!/usr/bin/python3
"""The preview page of `speak serve` in headless Chromium, as a user uses it.

Starts the built speak on a free port, types formulas into the page and
checks what it shows: the reading order, the formula, errors with their
column and fix, playback that highlights each text while it is heard, user
text kept as text, and its labels in Dutch or, as chosen, English. A table
(TEACHER) holds what a Dutch teacher types and what must then be seen and
heard: intervals and lists, places, silent parts, errors. Then the details
toggle, the rules panel that a silent row links to, the sound's error
beside Play, and a second server with a bank of one recording (its footer,
and the Dutch error of a fragment it lacks). Exits 0 when every check
passes.

  browser_test.py --speak build/linux/bin/speak [--screenshot docs/x.png]
      [--screenshots docs]
  browser_test.py --speak build/windows/bin/speak.exe --runner scripts/wine-run
      [--bank DIR]
"""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.request
import wave

from selenium import webdriver
from selenium.common.exceptions import NoAlertPresentException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

OVERVIEW = "2 3/4 + x^2"
BROKEN = "x + \\frac{1}"
SILENT = "\\sin x + y_1"
MATHML = "<math><msqrt><mi>x</mi></msqrt><mo>=</mo><mn>3</mn></math>"

# What a Dutch teacher types, and what the page must then show: the
# formula as shown (its text), the words heard, the row numbers and, with
# the details, the places; or the error with its column and fix. The comma
# of a list or an interval is a pause, the decimal comma "komma".
TEACHER = [
    {"typed": "[-2, 5]", "shown": "[−2,5]",
     "heard": "vierkant haakje openen min twee pauze vijf vierkant haakje "
              "sluiten"},
    {"typed": "x ∈ ⟨0, 3]", "shown": "x∈⟨0,3]",
     "heard": "iks is element van punthaak openen nul pauze drie vierkant "
              "haakje sluiten"},
    {"typed": "(a, b]", "shown": "(a,b]",
     "heard": "haakje openen a pauze bee vierkant haakje sluiten"},
    {"typed": "[a, b⟩", "shown": "[a,b⟩",
     "heard": "vierkant haakje openen a pauze bee punthaak sluiten"},
    {"typed": "1, 1/2, 1/4, 1/8",
     "heard": "één pauze één tweede pauze één vierde pauze één achtste"},
    {"typed": "2, 3/4", "heard": "twee pauze drie vierde"},
    {"typed": "€ 20,00", "heard": "euro twintig komma",
     "places": ["1", "6"]},
    {"typed": "\\left( a \\right)", "places": ["1 begin", "1.2.1", "1 eind"]},
    {"typed": "\\sin(30^\\circ) = 0,5", "heard": "is gelijk aan nul komma vijf",
     "silent": ["sin(30°)"]},
    {"typed": "1+\\alpah",
     "error": "Kolom 3: \\alpah is geen bekend commando — bedoelt u "
              "\\alpha (α)?"},
    {"typed": "x ∈ 0, 3]",
     "error": "Kolom 9: \"]\" sluit niets af — zet er eerder \"[\" voor, of "
              "\"⟨\" of \"(\" voor een interval dat links open is"},
    {"typed": "x^{2", "error": "Kolom 2: \"^{\" wordt nergens gesloten "
                                "(verwacht \"}\")"},
]


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)
    print(f"browser: ok: {message}")


RUNNER = []  # what runs speak: nothing, or Wine
HEALTH = {}  # what the server says it can do


def start_server(speak, bank):
    # A session of its own, so that Ctrl+C's signal reaches the server
    # through whatever runs it (Wine starts speak.exe as a child).
    bank_option = ["--bank", bank] if bank else []
    server = subprocess.Popen([*RUNNER, speak, "serve", "--port", "0",
                               *bank_option],
                              stdout=subprocess.PIPE, text=True,
                              start_new_session=True)
    line = server.stdout.readline()
    address = next((w for w in line.split() if w.startswith("http://")), None)
    if address is None:
        server.kill()
        raise Failure(f"speak serve printed no address: {line!r}")
    return server, address


def stop_server(server):
    """Stops the server as Ctrl+C does; True when it stopped cleanly."""
    try:
        os.killpg(server.pid, signal.SIGINT)
        return server.wait(10) == 0
    except subprocess.TimeoutExpired:
        os.killpg(server.pid, signal.SIGKILL)
        server.wait(10)
        return False


def start_browser(user_data):
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    driver_path = shutil.which("chromedriver")
    if chromium is None or driver_path is None:
        raise Failure("chromium and chromedriver must be on PATH "
                      "(apt-get install chromium chromium-driver)")
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    for flag in ["--headless", "--disable-gpu", "--disable-quic",
                 "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync",
                 f"--user-data-dir={user_data}", "--window-size=1000,1080"]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    return webdriver.Chrome(service=Service(driver_path), options=options)


def type_formula(driver, text):
    box = driver.find_element(By.ID, "formula")
    box.clear()
    # clear() sends no input event; a key does, and the page reads again.
    box.send_keys(text if text else " " + Keys.BACKSPACE)


def rows(driver):
    return driver.execute_script("""
        return [...document.querySelectorAll('#texts li:not(.silent)')].map(li => ({
          place: li.querySelector('.place').textContent,
          fragments: [...li.querySelectorAll('.names code')]
                         .map(c => c.textContent),
          glosses: li.querySelector('.glosses').textContent}));""")


def expected_reading(speak, formula, *options):
    out = subprocess.run([*RUNNER, speak, "--json", "--gloss", *options,
                          formula],
                         capture_output=True, text=True, check=True).stdout
    return json.loads(out)


def check_reading(driver, speak):
    expected = expected_reading(speak, OVERVIEW)
    type_formula(driver, OVERVIEW)
    wait = WebDriverWait(driver, 10)
    wait.until(lambda d: len(rows(d)) == len(expected["texts"]))
    got = rows(driver)
    want = [{"place": t["place"] or "0", "fragments": t["fragments"],
             "glosses": " · ".join(t["glosses"])} for t in expected["texts"]]
    for row in got:
        print(f"browser:   {row['place']:5} {' '.join(row['fragments']):28} "
              f"{row['glosses']}")
    check(len(got) == 6 and got == want,
          f"{OVERVIEW!r}: the six texts in reading order, as speak --json")
    heard = driver.find_element(By.ID, "heard").text
    check(heard == " ".join(expected["glosses"]), f"heard: {heard!r}")
    math = driver.execute_script("""
        const m = document.querySelector('#display math');
        if (!m) return null;
        const box = m.getBoundingClientRect();
        return {width: box.width, height: box.height,
                fraction: m.querySelectorAll('mfrac').length,
                power: m.querySelectorAll('msup').length,
                text: m.textContent};""")
    check(math is not None and math["width"] > 60 and math["height"] > 20 and
          math["fraction"] == 1 and math["power"] == 1 and
          math["text"] == "234+x2",
          f"the formula rendered as MathML ({math})")
    live = driver.find_element(By.ID, "live").text
    check(live.startswith("6 teksten."), f"the live region says {live!r}")


def check_playback(driver):
    driver.find_element(By.ID, "play").click()
    WebDriverWait(driver, 15).until(lambda d: d.execute_script(
        "const a = document.getElementById('audio');"
        "return !a.paused && a.currentTime > 0;"))
    samples = []
    while True:
        sample = driver.execute_script("""
            const a = document.getElementById('audio');
            const lis = [...document.querySelectorAll('#texts li:not(.silent)')];
            const part = document.querySelector('#display .now');
            return {time: a.currentTime, paused: a.paused,
                    now: lis.findIndex(li => li.classList.contains('now')),
                    part: part ? part.getAttribute('data-place') : null,
                    places: lis.map(li => li.dataset.place),
                    starts: lis.map(li => parseFloat(li.dataset.start))};""")
        if sample["paused"]:
            break
        samples.append(sample)
        time.sleep(0.05)
    check(len(samples) >= 10, f"the sound played ({len(samples)} samples, "
          f"{samples[-1]['time'] if samples else 0:.2f} s)")
    times = [s["time"] for s in samples]
    check(all(b >= a for a, b in zip(times, times[1:])) and
          times[-1] - times[0] > 1.0,
          f"the audio's time advanced from {times[0]:.2f} to {times[-1]:.2f} s")
    starts = samples[0]["starts"]
    # The row heard at a time: the last that has started. The page's
    # highlight is at most a frame and one sampling round behind.
    slack = 0.12
    wrong = []
    for s in samples:
        at = max(i for i, start in enumerate(starts) if start <= s["time"]
                 ) if starts[0] <= s["time"] else -1
        before = max([i for i, start in enumerate(starts)
                      if start <= s["time"] - slack] or [-1])
        if s["now"] not in (at, before):
            wrong.append(s)
    check(not wrong, "the highlighted row followed the fragment times" +
          (f" (off: {wrong[:3]})" if wrong else ""))
    seen = []
    for s in samples:
        if s["now"] >= 0 and (not seen or seen[-1] != s["now"]):
            seen.append(s["now"])
    check(len(seen) >= 4 and seen == sorted(seen),
          f"the highlight moved through rows {[i + 1 for i in seen]}")
    check(all(s["part"] == s["places"][s["now"]] for s in samples
              if s["now"] >= 0),
          "the formula's part of each highlighted row was highlighted with it")
    check(not driver.find_elements(By.CSS_SELECTOR, "#texts li.now, #display .now"),
          "nothing highlighted after the end")


def check_error(driver):
    type_formula(driver, BROKEN)
    box = driver.find_element(By.ID, "error")
    WebDriverWait(driver, 10).until(lambda d: box.is_displayed())
    message = driver.find_element(By.ID, "error-message").text
    mark = driver.find_element(By.CSS_SELECTOR, "#error-line mark")
    line = driver.find_element(By.ID, "error-line").text
    print(f"browser:   {message}")
    check(message.startswith("Kolom 13: ") and "\\frac" in message and
          mark.get_attribute("class") == "end" and line.startswith(BROKEN),
          "a broken formula shows its error with column 13 marked")
    check(driver.find_element(By.ID, "formula").get_attribute(
        "aria-invalid") == "true" and not rows(driver),
          "the input is marked invalid and no reading is shown")
    note = driver.find_element(By.ID, "display-note").text
    shown = driver.find_element(By.CSS_SELECTOR, "#display code").text
    check(note == "Niet gelezen; zo getypt." and shown == BROKEN,
          f"the formula is shown as typed, with why: {note!r}")


def check_mathml_input(driver, speak):
    driver.find_element(By.CSS_SELECTOR, "label[for=kind-mathml]").click()
    label = driver.find_element(By.ID, "formula-label").text
    check(label == "Formule als MathML", "the switch asks for MathML")
    hint = driver.find_element(By.ID, "hint").text
    check("<math>" in hint and "\\frac" not in hint,
          f"the hint shows MathML: {hint!r}")
    if not HEALTH["mathml"]:
        type_formula(driver, MATHML)
        WebDriverWait(driver, 10).until(
            lambda d: d.find_element(By.ID, "error").is_displayed())
        message = driver.find_element(By.ID, "error-message").text
        check(message.startswith("MathML: niet beschikbaar"),
              f"a build without MathML input says so: {message!r}")
        driver.find_element(By.CSS_SELECTOR, "label[for=kind-notation]").click()
        return
    expected = expected_reading(speak, MATHML, "--mathml")
    type_formula(driver, MATHML)
    want = [{"place": t["place"] or "0", "fragments": t["fragments"],
             "glosses": " · ".join(t["glosses"])} for t in expected["texts"]]
    WebDriverWait(driver, 10).until(lambda d: rows(d) == want)
    check(driver.find_elements(By.CSS_SELECTOR, "#display math msqrt"),
          f"MathML read as speak --mathml reads it: "
          f"{[r['glosses'] for r in want]}")
    # MathML read by its evident meaning: the warning as a note, in Dutch.
    type_formula(driver, "<math><msup><mi>x</mi></msup></math>")
    WebDriverWait(driver, 10).until(
        lambda d: d.find_element(By.ID, "warnings").text)
    note = driver.find_element(By.ID, "warnings").text
    check(note == "Aangenomen (regel 1, kolom 7): <msup> bevat alleen het "
          "grondtal: gelezen als het grondtal zonder index of exponent",
          f"a lenient reading says what it assumed: {note!r}")
    type_formula(driver, "<math>\n<mi>x</mi><mo>+</mo>\n<mn>1</mi></math>")
    WebDriverWait(driver, 10).until(
        lambda d: d.find_element(By.ID, "error").is_displayed())
    message = driver.find_element(By.ID, "error-message").text
    print(f"browser:   {message}")
    check(message.startswith("Regel 3, kolom ") and
          driver.find_element(By.CSS_SELECTOR, "#error-line mark"),
          "broken MathML shows its error with line and column")
    driver.find_element(By.CSS_SELECTOR, "label[for=kind-notation]").click()


def check_silent_parts(driver):
    type_formula(driver, SILENT)
    WebDriverWait(driver, 10).until(lambda d: d.find_elements(
        By.CSS_SELECTOR, "#texts li.silent"))
    listed = driver.execute_script("""
        return [...document.querySelectorAll('#texts li')].map(li =>
          (li.classList.contains('silent') ? 'silent ' : '') +
          li.querySelector('.place').textContent + ' ' +
          li.querySelector('.glosses').textContent);""")
    marked = driver.execute_script(
        "return document.querySelectorAll('#display .silent').length;")
    check(listed == ["silent 1 niet uitgesproken waarom?", "2 plus",
                     "3 i-grec", "silent 4 niet uitgesproken waarom?"] and
          marked >= 2,
          f"the parts not spoken listed in reading order and marked: {listed}")


def check_text_stays_text(driver):
    # One that reads (shown as MathML: its letters as tokens) and one that
    # does not (shown in the error as typed).
    for formula, where, shown_as in [
            ("x<script>alert(1)</script>", "#display math", "x<script>"),
            ("\\frac{<img src=x onerror=alert(2)>}", "#error-line",
             "\\frac{<img src=x onerror=alert(2)>}")]:
        type_formula(driver, formula)
        WebDriverWait(driver, 10).until(
            lambda d: d.find_elements(By.CSS_SELECTOR, where) and
            d.find_element(By.CSS_SELECTOR, where).get_attribute(
                "textContent").startswith(shown_as))
        found = driver.execute_script(
            "return [document.scripts.length,"
            " document.querySelectorAll('main img, main script').length];")
        try:
            driver.switch_to.alert
            alerted = True
        except NoAlertPresentException:
            alerted = False
        check(found == [1, 0] and not alerted,
              f"{formula!r} is shown as text and runs nothing")


def set_formula(driver, text):
    # As typing would, without a key for every character of a long one.
    driver.execute_script("""
        const box = document.getElementById('formula');
        box.value = arguments[0];
        box.dispatchEvent(new Event('input'));""", text)


def sound_note_beside_play(driver):
    """Whether the sound's note is in the window, on Play's line."""
    return driver.execute_script("""
        const note = document.getElementById('audio-note').getBoundingClientRect();
        const play = document.getElementById('play').getBoundingClientRect();
        return note.height > 0 && note.top >= 0 &&
               note.bottom <= window.innerHeight &&
               note.top < play.bottom && note.bottom > play.top;""")


def check_sound_error_goes(driver):
    set_formula(driver, "x" * 501)
    WebDriverWait(driver, 10).until(lambda d: len(rows(d)) > 500)
    # Played from the foot of the long reading: Play stays in view.
    driver.execute_script("window.scrollTo(0, document.body.scrollHeight)")
    driver.execute_script("document.getElementById('play').click()")
    note = driver.find_element(By.ID, "audio-note")
    WebDriverWait(driver, 10).until(lambda d: note.text != "")
    print(f"browser:   {note.text}")
    check(note.text.startswith("Geluid: de lezing heeft 501 fragmenten") and
          "500" in note.text and sound_note_beside_play(driver),
          "a sound that is too long is refused in Dutch, beside Play, in view")
    type_formula(driver, "x+1")
    WebDriverWait(driver, 10).until(lambda d: len(rows(d)) == 3)
    check(note.text == "", "the sound's error went with its formula")


def check_no_sound(driver):
    note = driver.find_element(By.ID, "audio-note").text
    check("--bank" in note and not driver.find_element(
        By.ID, "play").is_enabled(),
          f"without sound the page says it needs a bank: {note!r}")


def page_state(driver):
    return driver.execute_script("""
        const lis = [...document.querySelectorAll('#texts li')];
        const m = document.querySelector('#display math');
        const error = document.getElementById('error');
        return {
          read: document.getElementById('texts').dataset.formula,
          shown: m ? m.textContent : null,
          heard: document.getElementById('heard').textContent,
          places: lis.filter(li => !li.classList.contains('silent'))
                     .map(li => li.querySelector('.place').textContent),
          silent: lis.filter(li => li.classList.contains('silent'))
                     .map(li => li.querySelector('.form').textContent),
          error: error.hidden ? null :
              document.getElementById('error-message').textContent};""")


def check_teacher_table(driver, shots):
    """Each row of TEACHER, typed as a teacher types it."""
    for case in TEACHER:
        set_formula(driver, case["typed"])
        WebDriverWait(driver, 10, poll_frequency=0.02).until(
            lambda d: page_state(d)["read"] == case["typed"])
        state = page_state(driver)
        failed = [key for key in ("shown", "heard", "silent", "error", "places")
                  if key in case and state[key] != case[key]]
        check(not failed, f"{case['typed']!r}: {state['error'] or state['heard']!r}"
              + (f" (wrong: {failed}, page: {state})" if failed else ""))
        if case["typed"] == "1+\\alpah" and shots:
            shot(driver, shots, "preview-error.png")


def check_details(driver, shots):
    type_formula(driver, "€ 20,00")
    WebDriverWait(driver, 10).until(lambda d: len(rows(d)) == 2)
    hidden = driver.execute_script("""
        const seen = (q) => [...document.querySelectorAll(q)]
            .some(n => n.offsetParent !== null);
        return {place: seen('#texts .place'), names: seen('#texts .names code'),
                style: seen('#digit-groups'), note: seen('.note.details-only')};""")
    check(not any(hidden.values()),
          f"without the details: no fragment names, places or style ({hidden})")
    driver.find_element(By.CSS_SELECTOR, "label[for=details]").click()
    shown = driver.execute_script("""
        const seen = (q) => [...document.querySelectorAll(q)]
            .some(n => n.offsetParent !== null);
        return {place: seen('#texts .place'), names: seen('#texts .names code'),
                style: seen('#digit-groups'), note: seen('.note.details-only')};""")
    note = driver.find_element(By.CSS_SELECTOR, ".note.details-only").text
    check(all(shown.values()) and "springen" in note,
          f"with the details: names, places, style and why places jump")
    type_formula(driver, "[-2, 5]")
    WebDriverWait(driver, 10).until(lambda d: len(rows(d)) == 6)
    got = rows(driver)
    check([r["fragments"] for r in got][3] == ["Bukvi\\,_b"],
          "the separator comma of an interval is the lone comma Bukvi\\,_b")
    if shots:
        shot(driver, shots, "preview-interval.png")
    # Hidden again, the style goes back to the usual one.
    driver.find_element(By.CSS_SELECTOR, "label[for=digit-groups]").click()
    driver.find_element(By.CSS_SELECTOR, "label[for=details]").click()
    check(not driver.find_element(By.ID, "digit-groups").is_selected(),
          "hiding the details resets the digit-group style")


def check_rules_panel(driver, shots):
    type_formula(driver, "\\sin(30^\\circ) = 0,5")
    WebDriverWait(driver, 10).until(lambda d: d.find_elements(
        By.CSS_SELECTOR, "#texts li.silent a.why"))
    rules = driver.find_element(By.ID, "rules")
    check(rules.get_attribute("open") is None, "the rules panel starts closed")
    driver.find_element(By.CSS_SELECTOR, "#texts li.silent a.why").click()
    items = driver.execute_script("""
        const r = document.getElementById('rules');
        const box = r.getBoundingClientRect();
        return {open: r.open, top: box.top, inView: box.top >= 0 &&
                  box.top < window.innerHeight,
                rules: [...r.querySelectorAll('li')].map(li => ({
                  text: li.textContent,
                  example: li.querySelector('.example code').textContent}))};""")
    examples = [r["example"] for r in items["rules"]]
    check(items["open"] and items["inView"] and
          examples == ["45", "\\sin(30^\\circ) = 0,5", "\\sqrt{x+1} + 2",
                       "2,50", "[-2, 5]"],
          f"a silent row's link opens the rules panel in view: {examples}")
    # Each example is heard as the panel says.
    for rule in items["rules"]:
        heard = rule["text"].split("gehoord als ")[1]
        set_formula(driver, rule["example"])
        WebDriverWait(driver, 10, poll_frequency=0.02).until(
            lambda d: d.find_element(By.ID, "heard").text == heard)
    check(True, "every example of the panel is heard as it says")
    if shots:
        type_formula(driver, "\\sin(30^\\circ) = 0,5")
        WebDriverWait(driver, 10).until(lambda d: d.find_elements(
            By.CSS_SELECTOR, "#texts li.silent"))
        shot(driver, shots, "preview-rules.png")
    driver.execute_script("document.getElementById('rules').open = false")


def shot(driver, folder, name):
    driver.execute_script("document.activeElement.blur(); window.scrollTo(0, 0)")
    height = driver.execute_script(
        "return document.documentElement.scrollHeight")
    driver.set_window_size(1000, height + 160)
    path = os.path.join(folder, name)
    driver.save_screenshot(path)
    driver.set_window_size(1000, 1080)
    print(f"browser: wrote {path}")


def make_bank(folder):
    """A bank of one recording, x: 0.3 s of a tone, with its manifest."""
    os.makedirs(os.path.join(folder, "Bukvi"))
    with wave.open(os.path.join(folder, "Bukvi", "x_b.wav"), "wb") as sound:
        sound.setnchannels(1)
        sound.setsampwidth(2)
        sound.setframerate(22050)
        tone = [int(8000 * ((k // 25) % 2 * 2 - 1)) for k in range(6615)]
        sound.writeframes(b"".join(v.to_bytes(2, "little", signed=True)
                                   for v in tone))
    with open(os.path.join(folder, "bank.tsv"), "w", encoding="utf-8") as tsv:
        tsv.write("name\tfile\tduration\tgloss\tsource\n"
                  "Bukvi\\x_b\tBukvi/x_b.wav\t0.300\tiks\trecording\n")


def check_bank(speak, user_data):
    """With a bank: the footer names its recordings, and a fragment the
    bank lacks is named in Dutch beside Play, with the fix."""
    folder = os.path.join(user_data, "bank")
    make_bank(folder)
    bank = subprocess.run([*RUNNER, "winepath", "-w", folder],
                          capture_output=True, text=True).stdout.strip() \
        if RUNNER else folder
    server, address = start_server(speak, bank)
    driver = start_browser(os.path.join(user_data, "bank-profile"))
    try:
        driver.get(address)
        WebDriverWait(driver, 10).until(
            lambda d: d.execute_script("return document.body.dataset.ready"))
        footer = driver.find_element(By.ID, "footer").text
        check(footer.endswith("geluid: de opnamen van de klankbank (1)"),
              f"the footer says what the bank holds: {footer!r}")
        type_formula(driver, "x y")
        WebDriverWait(driver, 10).until(lambda d: len(rows(d)) == 2)
        driver.find_element(By.ID, "play").click()
        note = driver.find_element(By.ID, "audio-note")
        WebDriverWait(driver, 15).until(lambda d: note.text != "")
        print(f"browser:   {note.text}")
        check(note.text == "Geluid: geen geluid voor 1 van de fragmenten: "
              "Bukvi\\y_b (\"i-grec\") heeft geen opname (Bukvi/y_b.wav staat "
              "niet in de klankbank) — neem die op, of maak voorlopige "
              "geluiden met speak bank make" and sound_note_beside_play(driver),
              "a fragment the bank lacks is named in Dutch beside Play")
        type_formula(driver, "x")
        WebDriverWait(driver, 10).until(lambda d: len(rows(d)) == 1)
        driver.find_element(By.ID, "play").click()
        WebDriverWait(driver, 15).until(lambda d: d.execute_script(
            "return document.getElementById('audio').currentTime > 0"))
        check(note.text == "", "what the bank holds plays, with no note")
    finally:
        driver.quit()
        stop_server(server)


def check_languages(driver):
    check(driver.execute_script("return document.documentElement.lang") ==
          "nl" and driver.find_element(By.ID, "order-title").text.lower() ==
          "leesvolgorde", "the page is in Dutch, lang=\"nl\"")
    driver.find_element(By.CSS_SELECTOR, "label[for=language-en]").click()
    set_formula(driver, "1+\\alpah")
    WebDriverWait(driver, 10).until(
        lambda d: page_state(d)["read"] == "1+\\alpah")
    error = page_state(driver)["error"]
    check(error == "Column 3: unknown command \\alpah — did you mean "
          "\\alpha (α)?", f"the error in English on request: {error!r}")
    type_formula(driver, OVERVIEW)
    WebDriverWait(driver, 10).until(lambda d: len(rows(d)) == 6)
    texts = driver.execute_script("""
        return [document.documentElement.lang, document.title,
                document.getElementById('order-title').textContent,
                document.getElementById('formula-label').textContent,
                document.getElementById('play-label').textContent,
                document.getElementById('texts').getAttribute('aria-label'),
                document.getElementById('live').textContent];""")
    check(texts[:6] == ["en", "Formula preview · speak", "Reading order",
                        "Formula in speak's notation", "Play",
                        "Texts in reading order"] and
          texts[6].startswith("6 texts."),
          f"English on request, lang=\"en\": {texts}")
    driver.refresh()
    WebDriverWait(driver, 10).until(
        lambda d: d.execute_script("return document.body.dataset.ready"))
    check(driver.execute_script("return document.documentElement.lang") ==
          "en", "the choice is kept when the page is opened again")
    driver.find_element(By.CSS_SELECTOR, "label[for=language-nl]").click()
    check(driver.execute_script("return document.documentElement.lang") ==
          "nl" and driver.find_element(By.ID, "play-label").text ==
          "Afspelen", "and Dutch again")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--speak", required=True, help="the built speak")
    parser.add_argument("--screenshot",
                        help="write a PNG of the page with the formula")
    parser.add_argument("--screenshots", help="write PNGs of an error with "
                        "its fix, an interval with the details and the rules "
                        "panel into this folder (docs/)")
    parser.add_argument("--runner", help="the program that runs speak "
                        "(scripts/wine-run for speak.exe)")
    parser.add_argument("--bank", help="serve the sound of this bank (it "
                        "needs the sounds of 2 3/4 + x^2)")
    args = parser.parse_args()
    if args.runner:
        RUNNER.append(args.runner)

    server, address = start_server(args.speak, args.bank)
    user_data = tempfile.mkdtemp(prefix="speak-browser-")
    driver = None
    try:
        print(f"browser: speak serves {address}")
        with urllib.request.urlopen(address + "api/health", timeout=10) as r:
            HEALTH.update(json.load(r))
        driver = start_browser(user_data)
        driver.get(address)
        WebDriverWait(driver, 10).until(
            lambda d: d.execute_script("return document.body.dataset.ready"))
        check_reading(driver, args.speak)
        if args.screenshot:
            driver.execute_script("document.activeElement.blur()")
            height = driver.execute_script(
                "return document.documentElement.scrollHeight")
            driver.set_window_size(1000, height + 160)
            driver.save_screenshot(args.screenshot)
            print(f"browser: wrote {args.screenshot}")
        sound = driver.execute_script(
            "return !document.getElementById('play').disabled")
        if sound:
            check_playback(driver)
        else:
            check_no_sound(driver)
        check_error(driver)
        check_mathml_input(driver, args.speak)
        check_silent_parts(driver)
        check_teacher_table(driver, args.screenshots)
        check_details(driver, args.screenshots)
        check_rules_panel(driver, args.screenshots)
        check_text_stays_text(driver)
        if sound:
            check_sound_error_goes(driver)
        check_languages(driver)
        driver.quit()
        driver = None
        check(stop_server(server), "Ctrl+C stopped the server (status 0)")
        if not args.bank:
            check_bank(args.speak, user_data)
        print("browser: every check passed")
        return 0
    except Failure as failure:
        print(f"browser: FAILED: {failure}", file=sys.stderr)
        return 1
    finally:
        if driver is not None:
            driver.quit()
        if server.poll() is None:
            stop_server(server)
        shutil.rmtree(user_data, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
