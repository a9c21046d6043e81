#!/usr/bin/env python3
"""End-to-end checks of movrelta.html in headless Chromium, driven through
chromedriver: real clicks at the controls' places and real typed keys, the
displays read back from the page.

    page_end_to_end.py PAGE [SCREENSHOT-DIR]

The page is copied alone into an empty folder and opened from file://, so
that anything it tried to load beside itself would be missing (and seen)."""
import os
import shutil
import sys
import tempfile
import traceback

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

ZERO = "   0日   0時   0分  "
CAPTION = "Movrelta - Movrelta 開発チーム"

# Every control's place in the client area (left, top, width, height); the
# marks grow to the right and down to fit their caption, so only their
# corner is fixed.
PLACES = {
    "Label1": (351, 8, None, None),
    "Label2": (351, 22, None, None),
    "Label3": (8, 179, None, None),
    "Edit1": (132, 8, 213, 27),
    "Edit2": (132, 41, 273, 27),
    "RadioGroup1": (24, 8, 81, 97),
    "Edit3": (64, 6, 25, 21),
    "Button1": (120, 74, 33, 25),
    "Button2": (120, 105, 33, 25),
    "btn7": (176, 74, 33, 25),
    "btn8": (215, 74, 33, 25),
    "btn9": (254, 74, 33, 25),
    "Button3": (293, 74, 33, 25),
    "btnac": (332, 74, 29, 25),
    "btnd": (367, 74, 34, 25),
    "btn4": (176, 105, 33, 25),
    "btn5": (215, 105, 33, 25),
    "btn6": (254, 105, 33, 25),
    "btnc": (332, 105, 29, 25),
    "btnh": (367, 105, 34, 25),
    "btn1": (176, 136, 33, 25),
    "btn2": (215, 136, 33, 25),
    "btn3": (254, 136, 33, 25),
    "btnminus": (293, 136, 33, 25),
    "btnent": (332, 136, 29, 56),
    "btnm": (367, 136, 34, 25),
    "btn0": (176, 167, 72, 25),
    "btndot": (254, 167, 33, 25),
    "btnplus": (293, 167, 33, 25),
}
CAPTIONS = {
    "Button1": "M", "Button2": "R", "Button3": "BS", "btnac": "AC", "btnc": "C",
    "btnd": "日", "btnh": "時", "btnm": "分", "btnminus": "-", "btnplus": "+",
    "btnent": "=", "btndot": ".", **{f"btn{d}": str(d) for d in range(10)},
}
ROUNDING = ["切り捨て", "切り上げ", "丸めなし"]

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what, file=sys.stderr)


class Page:
    def __init__(self, folder, shots, extra_arguments=()):
        self.folder = folder
        self.shots = shots
        options = webdriver.ChromeOptions()
        options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
        self.profile = tempfile.mkdtemp(prefix="movrelta-chromium-")
        for argument in ["--headless", "--disable-gpu", "--no-first-run",
                         "--disable-background-networking", "--disable-component-update",
                         "--disable-sync", "--user-data-dir=" + self.profile,
                         "--window-size=640,480", "--lang=ja", *extra_arguments]:
            options.add_argument(argument)
        if os.geteuid() == 0:
            # Chromium's sandbox refuses to run as root.
            options.add_argument("--no-sandbox")
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        driver = shutil.which("chromedriver") or "/usr/bin/chromedriver"
        self.driver = webdriver.Chrome(service=Service(driver), options=options)

    def close(self):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)

    def open(self, query=""):
        self.driver.get("file://" + os.path.join(self.folder, "movrelta.html") + query)
        self.wait(lambda: self.value("Edit1") == ZERO, "the result display's first text")

    def wait(self, condition, what, timeout=10):
        try:
            WebDriverWait(self.driver, timeout, poll_frequency=0.05).until(lambda _: condition())
            return True
        except TimeoutException:
            check(False, "timed out waiting for " + what)
            return False

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def value(self, name):
        return self.js("const e = document.getElementById(arguments[0]);"
                       "return e ? (e.value !== undefined ? e.value : e.textContent) : null;", name)

    def text(self, name):
        return self.js("return document.getElementById(arguments[0]).textContent;", name)

    def focused(self):
        return self.js("return document.activeElement.id;")

    def checked(self):
        return self.js("return [...document.querySelectorAll('#RadioGroup1 input')]"
                       ".findIndex(r => r.checked);")

    def rect(self, name):
        return self.js("""
            const f = document.getElementById('Form1').getBoundingClientRect();
            const r = document.getElementById(arguments[0]).getBoundingClientRect();
            return [r.left - f.left, r.top - f.top, r.width, r.height];""", name)

    def context_click_at(self, x, y):
        """A right click at a place of the client area."""
        form = self.driver.find_element("id", "Form1")
        size = form.size
        ActionChains(self.driver).move_to_element_with_offset(
            form, x - size["width"] // 2, y - size["height"] // 2).context_click().perform()

    def click_at(self, name):
        """A real mouse click at the middle of the control's place."""
        left, top, width, height = PLACES[name]
        form = self.driver.find_element("id", "Form1")
        size = form.size
        ActionChains(self.driver).move_to_element_with_offset(
            form, left + width // 2 - size["width"] // 2,
            top + height // 2 - size["height"] // 2).click().perform()

    def type(self, keys):
        ActionChains(self.driver).send_keys(keys).perform()

    def ctrl(self, letter, command=None):
        """Ctrl with a letter as the browser's window gets it: the key and,
        for the clipboard's keys, the editing command the browser runs."""
        key = {"type": "keyDown", "modifiers": 2, "key": letter, "code": "Key" + letter.upper(),
               "windowsVirtualKeyCode": ord(letter.upper())}
        if command:
            key["commands"] = [command]
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", key)
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", {**key, "type": "keyUp",
                                                                "commands": []})

    def shot(self, name):
        if self.shots:
            self.driver.save_screenshot(os.path.join(self.shots, name + ".png"))

    def console_errors(self):
        return [e["message"] for e in self.driver.get_log("browser") if e["level"] == "SEVERE"]


def layout_and_start(page):
    page.open()
    page.shot("page")
    check(page.driver.title == CAPTION, f"title {page.driver.title!r}")
    form = page.rect("Form1")
    check(form[2:] == [413, 196], f"client area {form[2:]}")
    view = page.js("return [innerWidth, innerHeight];")
    page_form = page.js("const r = document.getElementById('Form1').getBoundingClientRect();"
                        "return [r.left + r.width / 2, r.top + r.height / 2];")
    check(all(abs(page_form[i] - view[i] / 2) <= 1 for i in range(2)),
          f"the panel's middle {page_form} in a view of {view}")
    for name, place in PLACES.items():
        got = page.rect(name)
        want = [v if v is not None else got[i] for i, v in enumerate(place)]
        check([round(v) for v in got] == want, f"{name} at {got}, not {want}")
    for name, caption in CAPTIONS.items():
        check(page.text(name) == caption, f"{name}'s caption {page.text(name)!r}")
    items = page.js("""return [...document.querySelectorAll('#RadioGroup1 input[type=radio]')]
        .map(r => [r.id, r.labels[0].textContent, r.checked]);""")
    check([i[1:] for i in items] == [[t, k == 0] for k, t in enumerate(ROUNDING)],
          f"rounding items {items}")
    check(page.value("Edit1") == ZERO and page.value("Edit2") == ZERO, "the displays at start")
    check(page.value("Edit3") == "15", f"unit {page.value('Edit3')!r}")
    for mark in ("Label1", "Label2", "Label3"):
        check(page.text(mark) == "", f"{mark} at start {page.text(mark)!r}")
    check(page.js("return document.getElementById('Edit1').readOnly &&"
                  "document.getElementById('Edit2').readOnly &&"
                  "!document.getElementById('Edit3').readOnly;"), "which fields are read-only")
    check(page.focused() == "RadioGroup1.item0", f"initial focus {page.focused()!r}")
    check(page.js("return performance.getEntriesByType('resource').length;") == 0,
          "the page made no request")
    errors = page.console_errors()
    check(not errors, f"console errors at start: {errors}")
    # The displays' characters come from the embedded font, whatever the
    # system has.
    check(page.js("return document.fonts.check('19px \"Movrelta Gothic\"', '日時分0');"),
          "the embedded display font")
    widths = page.js("""
        const c = document.createElement('canvas').getContext('2d');
        c.font = '19px "Movrelta Gothic"';
        return ['0', '日', '時', '分'].map(t => c.measureText(t).width);""")
    check(all(abs(w - 2 * widths[0]) < 0.01 for w in widths[1:]),
          f"日時分 twice a digit's width: {widths}")


def worked_example_by_mouse(page):
    page.open()
    page.type("37")
    page.click_at("btnm")
    page.wait(lambda: page.value("Edit2") == "   0日   0時  37分", "37 minutes in the entry")
    check(page.focused() == "btnm", f"a clicked button has the focus ({page.focused()!r})")
    page.type("+")
    page.wait(lambda: page.value("Edit1") == "   0日   0時  30分  ", "the rounded result")
    check(page.value("Edit2") == ZERO, f"entry after + {page.value('Edit2')!r}")
    check(page.text("Label2") == "+", f"operator mark {page.text('Label2')!r}")
    check(page.checked() == 1, f"rounding after + {page.checked()}")
    check(page.focused() == "RadioGroup1.item1", f"focus after + {page.focused()!r}")
    page.wait(lambda: page.text("spoken").startswith("結果"), "the spoken result")
    page.shot("worked-example")


def keyboard(page):
    page.open()
    # A typed key moves the focus from a button to the selected item.
    page.click_at("btn2")
    page.type(".")
    page.wait(lambda: page.value("Edit2") == "   2日   0時   0分", "2 days in the entry")
    check(page.focused() == "RadioGroup1.item0", f"focus after a typed key {page.focused()!r}")
    # Enter after a click repeats the click (+ stays pending); after a typed
    # key it is = (nothing pending).
    page.type("a1:")
    page.click_at("btnplus")
    page.type("1:")
    page.click_at("btnplus")
    page.type(Keys.ENTER)
    page.wait(lambda: page.value("Edit1") == "   2日   0時   0分  ", "1 day plus 1 day")
    check(page.text("Label2") == "+", f"Enter after a click on + {page.text('Label2')!r}")
    page.type("a1:+" + Keys.ENTER)
    page.wait(lambda: page.text("Label2") == "", "Enter as =")
    check(page.value("Edit1") == "   1日   0時   0分  ", f"after = {page.value('Edit1')!r}")
    # Backspace, C and a capital letter.
    page.type("a12")
    page.type(Keys.BACKSPACE)
    page.wait(lambda: page.value("Edit2").endswith("    1"), "Backspace")
    page.type("A")
    check(page.value("Edit2").endswith("    1"), "a capital A clears nothing")
    # Space on a button types a blank (which the calculator ignores) and
    # presses nothing.
    page.type("a")
    page.click_at("btn5")
    page.type(" ")
    page.wait(lambda: page.focused() == "RadioGroup1.item0", "Space moving the focus")
    check(page.value("Edit2").endswith("    5"), f"Space pressed a button: {page.value('Edit2')!r}")
    # Tab and the arrow keys move the focus along the tab order.
    page.click_at("btn5")
    page.type(Keys.TAB)
    page.wait(lambda: page.focused() == "RadioGroup1.item0", "Tab to the selected item")
    page.type(Keys.ARROW_LEFT)
    page.wait(lambda: page.focused() == "btnd", "Left from the group to the day button")
    page.type(Keys.ARROW_RIGHT)
    page.wait(lambda: page.focused() == "RadioGroup1.item0", "Right back to the group")
    page.type(Keys.ARROW_DOWN)
    page.wait(lambda: page.focused() == "Edit3", "Down into the unit field")
    check(page.checked() == 0, "the arrows select no other rounding item")


def unit_field(page):
    page.open()
    page.click_at("Edit3")
    page.type(Keys.END + Keys.BACKSPACE + Keys.BACKSPACE + "3x0")
    page.wait(lambda: page.value("Edit3") == "30", "the unit field takes digits only")
    check(page.value("Edit2") == ZERO, "digits for the unit field reach no display")
    # Text typed without a key press (a phone's keyboard) and an input
    # method's composition: digits only, as typed keys; a full-width digit
    # is none.
    cdp = page.driver.execute_cdp_cmd
    page.type(Keys.END)
    for text, composed, value in (("x", False, "30"), ("5", False, "305"),
                                  ("１", True, "305"), ("0", True, "3050")):
        if composed:
            cdp("Input.imeSetComposition", {"text": text, "selectionStart": 1, "selectionEnd": 1})
        cdp("Input.insertText", {"text": text})
        page.wait(lambda: page.value("Edit3") == value, f"{text!r} typed into the unit field")
    page.type(Keys.BACKSPACE + Keys.BACKSPACE)
    page.wait(lambda: page.value("Edit3") == "30", "Backspace in the unit field")
    page.click_at("btn4")
    page.click_at("btn5")
    page.click_at("btnm")
    page.type("+")
    page.wait(lambda: page.value("Edit1") == "   0日   0時  30分  ", "45 minutes rounded to 30")


def rpn_from_query(page):
    for query, rpn in (("?-rpn", True), ("?extra&-RPN", True), ("?%2Drpn", True),
                       ("?--rpn", False), ("?rpn", False)):
        page.open(query)
        check(page.text("Label3") == ("RPN MODE" if rpn else ""),
              f"{query}: mode mark {page.text('Label3')!r}")
    page.open("?-rpn")
    page.type("2.=")
    page.type("1.+")
    page.wait(lambda: page.value("Edit1") == "   3日   0時   0分  ", "RPN + adds at once")
    page.shot("rpn")


def error_box(page):
    page.open()
    page.click_at("Edit3")
    page.type(Keys.END + Keys.BACKSPACE + Keys.BACKSPACE)
    page.click_at("btnplus")
    box = "document.getElementById('errorBox')"
    page.wait(lambda: page.js(f"return {box}.open;"), "the error box")
    check(page.js(f"return {box}.querySelector('.caption').textContent;") == "Movrelta",
          "the error box's caption")
    message = page.js(f"return {box}.querySelector('.message').textContent;")
    check(message == "'' は整数ではありません.", f"the error message {message!r}")
    check(page.js(f"return {box}.matches(':modal');"), "the error box is modal")
    page.shot("error-box")
    # While it is up, no key reaches the calculator.
    page.type("5")
    check(page.value("Edit2") == ZERO, "a key under the error box")
    page.type(Keys.ENTER)
    page.wait(lambda: not page.js(f"return {box}.open;"), "Enter closing the error box")
    check(page.value("Edit1") == ZERO and page.text("Label2") == "",
          "the failed key changed nothing")
    page.click_at("btn1")
    check(page.value("Edit2").endswith("    1"), "the page goes on after the error box")


MENU = ["コピー", "形式を指定してコピー", "貼り付け", "メモリーに加算 (M+)", "メモリーから減算 (M−)",
        "メモリーをクリア (MC)", "常に手前に表示", "設定…", "テープ", "結果の計算…", "キー操作一覧",
        "バージョン情報"]


def menu_items(page):
    return page.js("""return [...document.querySelectorAll('#menu > [role^=menuitem]')].map(
        i => [i.firstChild.textContent, i.getAttribute('aria-disabled') === 'true', i.title]);""")


def context_menu(page):
    page.open()
    page.type("1.+")
    page.wait(lambda: page.value("Edit1") == "   1日   0時   0分  ", "1 day")
    page.click_at("btn7")
    page.context_click_at(60, 150)
    page.wait(lambda: page.js("return !document.getElementById('menu').hidden;"), "the menu")
    items = menu_items(page)
    check([i[0] for i in items] == MENU, f"menu items {[i[0] for i in items]}")
    on_top = dict((i[0], i) for i in items).get("常に手前に表示")
    check(on_top and on_top[1] and "ブラウザー" in on_top[2],
          f"常に手前に表示 disabled with the browser's reason: {on_top}")
    check(page.focused() == "" and page.js(
        "return document.activeElement.closest('#menu') !== null;"), "the menu has the focus")
    # The amount forms of the result, in a flyout.
    page.type(Keys.ARROW_DOWN + Keys.ARROW_RIGHT)
    forms = page.js("""return [...document.querySelectorAll('#menu .flyout [role=menuitem]')]
        .map(i => i.firstChild.textContent);""")
    check(forms == ["表示のまま   1日   0時   0分", "日時分   1日0時0分", "10 進数の時間   7.75",
                    "時:分   7:45", "分   465"], f"copy forms {forms}")
    page.shot("menu")
    page.type(Keys.ESCAPE + Keys.ESCAPE)
    page.wait(lambda: page.js("return document.getElementById('menu').hidden;"), "Escape")
    check(page.focused() == "btn7", f"focus after the menu {page.focused()!r}")
    check(page.value("Edit1") == "   1日   0時   0分  ", "the menu's keys reach no calculator")
    # The keyboard opens it too.
    ActionChains(page.driver).key_down(Keys.SHIFT).send_keys(Keys.F10).key_up(Keys.SHIFT).perform()
    page.wait(lambda: page.js("return !document.getElementById('menu').hidden;"),
              "Shift+F10 opening the menu")
    page.type(Keys.ESCAPE)


def clipboard(page):
    page.driver.execute_cdp_cmd("Browser.grantPermissions", {
        "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
    page.open()
    read = "return await navigator.clipboard.readText();"
    write = "await navigator.clipboard.writeText(arguments[0]);"
    page.type("2.3.+")
    page.wait(lambda: page.value("Edit1") == "   2日   3時   0分  ", "2 days 3 hours")
    page.ctrl("c", "copy")
    page.wait(lambda: page.js(read) == "   2日   3時   0分  ", "Ctrl+C copying the result")
    check(page.focused() == "RadioGroup1.item1", "Ctrl+C moves the focus as a typed key")
    page.js(write, "1時30分")
    page.ctrl("v", "paste")
    page.wait(lambda: page.value("Edit2") == "   0日   1時  30分  ", "Ctrl+V into the entry")
    page.wait(lambda: page.text("spoken").startswith("入力"), "the pasted entry said")
    # What the reader refuses shows the error box and changes nothing.
    page.js(write, "<b>x</b>")
    page.ctrl("v", "paste")
    page.wait(lambda: page.js("return document.getElementById('errorBox').open;"),
              "the error box for a text that is no amount")
    check(page.js("return document.querySelector('#errorBox .message b') === null;"),
          "pasted text stays text")
    page.type(Keys.ENTER)
    check(page.value("Edit2") == "   0日   1時  30分  ", "a refused paste changed the entry")
    # The unit field copies and pastes its own text.
    page.js(write, "45")
    page.click_at("Edit3")
    page.type(Keys.END + Keys.BACKSPACE + Keys.BACKSPACE)
    page.ctrl("v", "paste")
    page.wait(lambda: page.value("Edit3") == "45", "Ctrl+V in the unit field")
    check(page.value("Edit2") == "   0日   1時  30分  ", "the unit field's paste left the entry")
    # The menu's items.
    page.click_at("btnc")
    page.context_click_at(60, 150)
    page.wait(lambda: page.js("return !document.getElementById('menu').hidden;"), "the menu")
    page.js(write, "")
    page.driver.find_element("css selector", "#menu > [role^=menuitem]:nth-child(1)").click()
    page.wait(lambda: page.js(read) == "   2日   3時   0分  ", "the menu's コピー")
    page.js(write, "15分")
    page.context_click_at(60, 150)
    page.wait(lambda: page.js("return !document.getElementById('menu').hidden;"), "the menu")
    page.driver.find_element("xpath", "//div[@id='menu']/div[span='貼り付け']").click()
    page.wait(lambda: page.value("Edit2") == "   0日   0時  15分  ", "the menu's 貼り付け")
    # A list: every row added with the pending "+", each rounded up to the
    # unit 45 pasted above, and the result said once.
    page.js(write, "1:30\n開始\t終了\n18:00\t19:30\n")
    page.ctrl("v", "paste")
    page.wait(lambda: page.value("Edit1") == "   2日   6時  30分  ", "a pasted list added")
    check(page.value("Edit2") == "   0日   0時   0分  ", "the entry after a pasted list")
    page.wait(lambda: page.text("spoken").startswith("結果 2日 6時間 30分"), "the list's result said")
    # Ctrl+P, Ctrl+Q and Ctrl+L work the memory, not the browser's print or
    # address bar.
    for letter, mark in (("p", "M"), ("q", ""), ("q", "M"), ("l", "")):
        page.ctrl(letter)
        page.wait(lambda: page.text("Label1") == mark, f"the memory mark after Ctrl+{letter}")
    check(page.value("Edit1") == "   2日   6時  30分  ", "the memory keys left the result")


def dialogs(page):
    page.open()
    lists = "document.getElementById('listBox')"
    page.type(Keys.F1)
    page.wait(lambda: page.js(f"return {lists}.open;"), "F1's key list")
    rows = page.js(f"return [...{lists}.querySelectorAll('tbody tr')].map(r => r.cells[0].textContent);")
    check("Ctrl+C" in rows and "F1" in rows and rows[0] == "0 ～ 9", f"key list {rows}")
    page.shot("key-list")
    page.type(Keys.ESCAPE)
    page.wait(lambda: not page.js(f"return {lists}.open;"), "Escape closing the key list")
    check(page.focused() == "RadioGroup1.item0", f"focus after the key list {page.focused()!r}")
    page.context_click_at(60, 150)
    page.wait(lambda: page.js("return !document.getElementById('menu').hidden;"), "the menu")
    page.driver.find_element("xpath", "//div[@id='menu']/div[span='バージョン情報']").click()
    page.wait(lambda: page.js(f"return {lists}.open;"), "the version box")
    about = page.js(f"return {lists}.querySelector('.heading').textContent;")
    check("IPAフォントライセンス" in about and "1.0.0.0" in about, f"the version box {about!r}")
    page.shot("about")
    page.type(Keys.ENTER)
    page.wait(lambda: not page.js(f"return {lists}.open;"), "Enter closing the version box")


def scale(page):
    page.open()
    scale_box = "document.getElementById('scaleBox')"
    live = "return document.getElementById('liveLine').textContent;"
    ok = f"return !{scale_box}.querySelector('.ok').disabled;"
    page.type("2:+")
    page.ctrl("k")
    page.wait(lambda: page.js(f"return {scale_box}.open;"), "Ctrl+K opening 結果の計算")
    check(page.focused() == "times", f"focus in 結果の計算 {page.focused()!r}")
    # What OK would do shows as the fields are typed; a field that cannot be
    # read says why and OK cannot be pressed.
    page.type("3")
    page.wait(lambda: "（6日0時0分）" in page.js(live), "the line under the fields")
    check(page.js(ok), "OK with 3 in 掛ける")
    page.type(Keys.TAB + "0")
    page.wait(lambda: not page.js(ok), "OK with 0 in 割る")
    check("（" not in page.js(live), f"the line for ÷ 0: {page.js(live)!r}")
    page.type(Keys.ENTER)
    check(page.js(f"return {scale_box}.open;"), "Enter with OK disabled closed the dialog")
    page.type(Keys.BACKSPACE + "2")
    page.wait(lambda: page.js(ok), "OK with 2 in 割る")
    page.shot("scale")
    page.type(Keys.ENTER)
    page.wait(lambda: not page.js(f"return {scale_box}.open;"), "Enter as OK")
    check(page.value("Edit1") == "   3日   0時   0分  ", f"the result × 3 ÷ 2 {page.value('Edit1')!r}")
    check(page.text("Label2") == "+", "結果の計算 left the pending operator")
    page.wait(lambda: page.text("spoken").startswith("結果"), "the new result said")
    check(page.focused() == "RadioGroup1.item1", f"focus after 結果の計算 {page.focused()!r}")
    # Escape closes it and changes nothing.
    page.ctrl("k")
    page.wait(lambda: page.js(f"return {scale_box}.open;"), "結果の計算 again")
    page.type("5" + Keys.ESCAPE)
    page.wait(lambda: not page.js(f"return {scale_box}.open;"), "Escape closing it")
    check(page.value("Edit1") == "   3日   0時   0分  ", "Escape changed the result")


def tape(page):
    page.driver.execute_cdp_cmd("Browser.grantPermissions", {
        "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
    downloads = tempfile.mkdtemp(prefix="movrelta-downloads-")
    page.driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                {"behavior": "allow", "downloadPath": downloads})
    page.open()
    page.js("localStorage.clear();")
    page.open()
    rows = """return [...document.querySelectorAll('#tape [role=option]:not(.divider)')]
        .map(r => [...r.children].map(c => c.textContent));"""
    page.type("2.+3.=")
    page.ctrl("t")
    page.wait(lambda: page.js("return !document.getElementById('tape').hidden;"), "Ctrl+T")
    page.wait(lambda: len(page.js(rows)) == 2, "two rows on the tape")
    shown = page.js(rows)
    check([r[1] for r in shown] == ["+", "="] and "2日" in shown[0][2] and "5日" in shown[1][3],
          f"the tape's rows {shown}")
    status = page.js("return document.querySelector('#tape .status').textContent;")
    check(status.startswith("2 行"), f"the tape's status {status!r}")
    form, panel = page.rect("Form1"), page.rect("tape")
    check(panel[1] >= form[1] + form[3] or panel[0] >= form[0] + form[2],
          f"the tape {panel} beside or below the calculator {form}")
    page.shot("tape")
    # New rows show as they come; the calculator keeps its keys.
    page.click_at("btnac")
    page.type("1.-")
    page.wait(lambda: len(page.js(rows)) == 3, "a third row")
    # The tape is kept over a reload.
    page.open()
    page.ctrl("t")
    page.wait(lambda: len(page.js(rows)) == 3, "the tape after a reload")
    buttons = "document.querySelectorAll('#tape .buttons button')"
    page.js(f"{buttons}[0].click();")
    page.wait(lambda: page.js("return await navigator.clipboard.readText();").count("\t") >= 6,
              "すべてコピー as tab-separated text")
    page.js(f"{buttons}[1].click();")
    csv = os.path.join(downloads, "tape.csv")
    page.wait(lambda: os.path.exists(csv) and os.path.getsize(csv) > 0, "the CSV download")
    if os.path.exists(csv):
        data = open(csv, "rb").read()
        check(data.startswith(b"\xef\xbb\xbf") and b"\r\n" in data and data.count(b"\r\n") >= 4,
              f"tape.csv in UTF-8 with a BOM and CRLF lines: {data[:60]!r}")
    page.js(f"{buttons}[2].click();")
    ask = "document.getElementById('askBox')"
    page.wait(lambda: page.js(f"return {ask}.open;"), "the clear question")
    check(page.focused() == "" and page.js(f"return {ask}.querySelector('.no') === document.activeElement;"),
          "キャンセル is the clear question's default")
    page.js(f"{ask}.querySelector('.yes').click();")
    page.wait(lambda: page.js(rows) == [], "クリア")
    # Two tabs on one tape: each keeps its own calculation, and no row of
    # either is lost.
    first = page.driver.current_window_handle
    page.open()
    page.type("1.+")
    page.driver.switch_to.new_window("tab")
    page.open()
    page.type("2.+")
    page.ctrl("t")
    page.wait(lambda: len(page.js(rows)) == 2, "the second tab's tape")
    page.driver.switch_to.window(first)
    page.type("3.+")
    page.wait(lambda: page.value("Edit1") == "   4日   0時   0分  ", "the first tab's calculation")
    page.driver.switch_to.window(page.driver.window_handles[-1])
    # The second tab's open tape takes the first tab's new row over as
    # soon as the storage says so, before anything is typed here.
    entries = lambda: [r[2] for r in page.js(rows)]  # noqa: E731
    page.wait(lambda: entries() == ["1日0時0分", "3日0時0分", "2日0時0分"],
              "the first tab's new row on the second tab's open tape")
    # A row typed in this tab goes after the other tab's once the storage
    # this tab sees holds them (a person switching tabs is never faster).
    kept_rows = """return Object.keys(localStorage).filter((k) => k.endsWith('/tape'))
        .map((k) => localStorage.getItem(k).split('\\n').filter((l) => l.startsWith('row ')).length)
        .reduce((a, b) => a + b, 0);"""
    page.wait(lambda: page.js(kept_rows) == 3, "the first tab's rows in the second tab's storage")
    page.type("4.+")
    page.wait(lambda: page.value("Edit1") == "   6日   0時   0分  ", "the second tab's calculation")
    page.wait(lambda: entries() == ["1日0時0分", "3日0時0分", "2日0時0分", "4日0時0分"],
              "the second tab's row after its own calculation")
    page.driver.close()
    page.driver.switch_to.window(first)
    page.open()
    page.ctrl("t")
    page.wait(lambda: len(page.js(rows)) == 4, "all four rows of both tabs")
    kept = sorted(r[2] for r in page.js(rows))
    check(kept == ["1日0時0分", "2日0時0分", "3日0時0分", "4日0時0分"], f"the rows of both tabs {kept}")
    page.js(f"{buttons}[2].click();")
    page.wait(lambda: page.js(f"return {ask}.open;"), "the clear question")
    page.js(f"{ask}.querySelector('.yes').click();")
    page.open()
    page.ctrl("t")
    page.wait(lambda: page.js("return !document.getElementById('tape').hidden;"), "Ctrl+T")
    check(page.js(rows) == [], "the cleared tape after a reload")
    shutil.rmtree(downloads, ignore_errors=True)


def tape_files(page):
    """ファイルに保存 and ファイルを開く…: the tape saved as a file comes back
    in a fresh page; a file that is not a tape, or one past the size a kept
    tape may have, is refused with the error box and changes nothing."""
    downloads = tempfile.mkdtemp(prefix="movrelta-downloads-")
    page.driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                {"behavior": "allow", "downloadPath": downloads})
    rows = """return [...document.querySelectorAll('#tape [role=option]:not(.divider)')]
        .map(r => [...r.children].map(c => c.textContent));"""
    kept = """return Object.keys(localStorage).filter((k) => k.endsWith('/tape'))
        .map((k) => localStorage.getItem(k)).join('');"""
    box = "document.getElementById('errorBox')"

    def show_tape():
        page.ctrl("t")
        page.wait(lambda: page.js("return !document.getElementById('tape').hidden;"), "Ctrl+T")

    def open_file(path):
        # The button's own picker is the browser's; the test hands the file
        # to the input it fills.
        picker = page.driver.find_element("css selector", "#tape input[type=file]")
        page.js("arguments[0].hidden = false;", picker)
        picker.send_keys(path)
        page.js("arguments[0].hidden = true;", picker)

    page.open()
    page.js("localStorage.clear();")
    page.open()
    page.type("2.+3.=")
    show_tape()
    page.wait(lambda: len(page.js(rows)) == 2, "two rows on the tape")
    saved_rows = page.js(rows)
    check(page.js("return document.querySelector('#tape .save').textContent;") == "ファイルに保存"
          and page.js("return document.querySelector('#tape .open').textContent;") == "ファイルを開く…",
          "the tape's file buttons")
    page.js("document.querySelector('#tape .save').click();")
    saved = os.path.join(downloads, "movrelta-tape.txt")
    page.wait(lambda: os.path.exists(saved) and os.path.getsize(saved) > 0, "the tape file's download")
    data = open(saved, "rb").read() if os.path.exists(saved) else b""
    check(data.decode("utf-8", "replace") == page.js(kept),
          f"the saved file is the kept tape's file: {data[:80]!r}")

    page.js("localStorage.clear();")
    page.open()
    show_tape()
    check(page.js(rows) == [], "a fresh page's tape")
    open_file(saved)
    page.wait(lambda: page.js(rows) == saved_rows, "the opened file's rows")
    page.wait(lambda: page.js(kept).count("\nrow ") + page.js(kept).startswith("row ") == 2,
              "the opened tape kept in the page's storage")
    page.shot("tape-opened")

    not_a_tape = os.path.join(downloads, "notes.txt")
    with open(not_a_tape, "w", encoding="utf-8") as f:
        f.write("<img src=x onerror=alert(1)>\nrow of nothing\n")
    too_large = os.path.join(downloads, "huge.txt")
    with open(too_large, "wb") as f:
        f.truncate(16 * 1024 * 1024 + 1)
    before = page.js(kept)
    # Every read of a file's bytes is counted: the one past the limit is
    # never read.
    page.js("""window.bytesRead = [];
        for (const name of ['arrayBuffer', 'text', 'stream', 'slice']) {
          const own = Blob.prototype[name];
          Blob.prototype[name] = function (...args) {
            window.bytesRead.push(this.size);
            return own.apply(this, args);
          };
        }""")
    for path in (not_a_tape, too_large):
        open_file(path)
        page.wait(lambda: page.js(f"return {box}.open;"), "the error box for " + path)
        message = page.js(f"return {box}.querySelector('.message').textContent;")
        check(message.startswith("このファイルはテープとして読めません"),
              f"the message for {os.path.basename(path)}: {message!r}")
        page.js(f"{box}.querySelector('button').click();")
        page.wait(lambda: not page.js(f"return {box}.open;"), "the error box closing")
        check(page.js(rows) == saved_rows and page.js(kept) == before,
              f"{os.path.basename(path)} changed the tape")
    read = page.js("return window.bytesRead;")
    check(read == [os.path.getsize(not_a_tape)], f"the files' bytes read: {read}")
    check(page.js("return document.querySelector('#tape img') === null;"),
          "no text of a file became markup")
    page.js("localStorage.clear();")
    shutil.rmtree(downloads, ignore_errors=True)


def tape_rows(page):
    """The row commands on the tape's list: F2 corrects, Delete, Ctrl+Z,
    the row menu, Enter recalls, Ctrl+C copies the selected rows."""
    page.driver.execute_cdp_cmd("Browser.grantPermissions", {
        "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
    page.open()
    page.js("localStorage.clear();")
    page.open()
    rows = """return [...document.querySelectorAll('#tape [role=option]:not(.divider)')]
        .map(r => [...r.children].map(c => c.textContent));"""
    field = "document.querySelector('#tape .correction')"
    page.type("2.+3.=")
    page.ctrl("t")
    page.wait(lambda: len(page.js(rows)) == 2, "two rows on the tape")

    def row(line):
        return page.driver.find_element("css selector", f"#tape [data-line='{line}']")

    def on_row(line, keys):
        ActionChains(page.driver).click(row(line)).send_keys(keys).perform()

    # F2 opens the field over the entry, its text selected; Enter corrects
    # the row and the rows after it are worked out again.
    on_row(0, Keys.F2)
    page.wait(lambda: page.js(f"return !{field}.hidden && document.activeElement === {field};"),
              "the correction field after F2")
    page.shot("tape-correcting")
    check(page.js(f"return {field}.value;") == "2日0時0分",
          f"the field starts with the entry {page.js(f'return {field}.value;')!r}")
    page.type("4日0時0分" + Keys.ENTER)
    page.wait(lambda: page.js(rows)[0][2].startswith("※"), "the corrected row's mark")
    shown = page.js(rows)
    check("4日" in shown[0][2] and "7日" in shown[1][3], f"the rows after the correction {shown}")
    check("2日" in page.js("return document.querySelector('#tape [data-line=\"0\"]').title;"),
          "the corrected row's tooltip says what it was")
    check(page.js("return document.querySelector('#tape [data-line=\"0\"] .accent').textContent;")
          == "※", "the corrected row's mark in the accent")
    check(page.js("return document.activeElement === document.querySelector('#tape .rows');") and
          page.js("return document.querySelector('#tape [aria-selected=true]').dataset.line;") == "0",
          "the list and the corrected row current again")
    page.shot("tape-corrected")
    # Escape leaves the row as it was; a text that is no entry shows the
    # error box and changes nothing.
    for keys, what in ((Keys.F2 + "9" + Keys.ESCAPE, "Escape"), (Keys.F2 + "x" + Keys.ENTER, "x")):
        on_row(1, keys)
        if what == "x":
            page.wait(lambda: page.js("return document.getElementById('errorBox').open;"),
                      "the error box for a correction that is no entry")
            page.type(Keys.ENTER)
        page.wait(lambda: page.js(f"return {field}.hidden;"), f"the field closed by {what}")
        check(page.js(rows) == shown, f"{what} in the correction field changed the tape")
    # Delete, then Ctrl+Z puts the row back.
    on_row(0, Keys.DELETE)
    page.wait(lambda: len(page.js(rows)) == 1, "Delete")
    check(page.js("return document.querySelector('#tape [aria-selected=true]').dataset.line;") == "0",
          "the row that took the deleted one's place is current")
    page.ctrl("z")
    page.wait(lambda: page.js(rows) == shown, "Ctrl+Z after Delete")
    # The list's own menu has the row commands; the calculator's is not
    # shown over the tape.
    ActionChains(page.driver).context_click(row(1)).perform()
    page.wait(lambda: page.js("return !document.getElementById('menu').hidden;"), "the row menu")
    items = page.js("""return [...document.querySelectorAll('#menu [role^=menuitem]')]
        .map(i => [i.firstChild.textContent, i.getAttribute('aria-disabled') !== 'true']);""")
    check(items == [["訂正…", True], ["削除", True], ["元に戻す", True], ["計算機の入力へ", True],
                    ["コピー", True]], f"the row menu {items}")
    page.shot("tape-menu")
    page.driver.find_element("xpath", "//div[@id='menu']/div[span='削除']").click()
    page.wait(lambda: len(page.js(rows)) == 1 and "4日" in page.js(rows)[0][2],
              "削除 from the row menu")
    page.ctrl("z")
    page.wait(lambda: page.js(rows) == shown, "Ctrl+Z after the row menu's 削除")
    # Shift+F10 opens it at the centre of the current row.
    on_row(1, "")
    ActionChains(page.driver).key_down(Keys.SHIFT).send_keys(Keys.F10).key_up(Keys.SHIFT).perform()
    page.wait(lambda: page.js("return !document.getElementById('menu').hidden;"),
              "Shift+F10 opening the row menu")
    at, centre = page.js("""const m = document.getElementById('menu').getBoundingClientRect();
        const r = document.querySelector('#tape [data-line="1"]').getBoundingClientRect();
        return [[m.left, m.top], [r.left + r.width / 2, r.top + r.height / 2]];""")
    check(all(abs(a - c) <= 1 for a, c in zip(at, centre)),
          f"the row menu by the keyboard at {at}, not at the row's centre {centre}")
    page.type(Keys.ESCAPE)
    page.wait(lambda: page.js("return document.getElementById('menu').hidden;"),
              "Escape closing the row menu")
    # Ctrl+C: the selected rows as tab-separated text.
    ActionChains(page.driver).click(row(0)).key_down(Keys.CONTROL).click(row(1)) \
        .key_up(Keys.CONTROL).perform()
    page.ctrl("c", "copy")
    page.wait(lambda: page.js("return await navigator.clipboard.readText();").count("\n") >= 1 and
              "4日" in page.js("return await navigator.clipboard.readText();"),
              "Ctrl+C copying two rows")
    # Enter puts the row's entry back in the calculator.
    page.click_at("btnac")
    on_row(0, Keys.ENTER)
    page.wait(lambda: page.value("Edit2") == "   4日   0時   0分  ", "Enter recalling the row")
    # So does a double click on a row (the row under the mouse stays the
    # same element while its selection is redrawn).
    page.click_at("btnac")
    ActionChains(page.driver).double_click(row(0)).perform()
    page.wait(lambda: page.value("Edit2") == "   4日   0時   0分  ", "a double click recalling")
    page.js("localStorage.clear();")


def settings(page):
    """Last: what it keeps stays in the browser's profile."""
    page.driver.execute_cdp_cmd("Browser.grantPermissions", {
        "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
    page.open()
    dialog = "document.getElementById('settingsBox')"
    page.context_click_at(60, 150)
    page.wait(lambda: page.js("return !document.getElementById('menu').hidden;"), "the menu")
    page.driver.find_element("xpath", "//div[@id='menu']/div[span='設定…']").click()
    page.wait(lambda: page.js(f"return {dialog}.open;"), "the settings dialog")
    fields = page.js("""const v = id => document.getElementById(id);
        return [v('dayHours').value, v('dayMinutes').value, v('copyForm').options.length,
                v('alwaysOnTop').disabled, v('keepTape').disabled, v('speakResults').checked,
                v('dayHours').getAttribute('aria-label'), v('dayHours').accessKey];""")
    check(fields == ["7", "45", 5, True, False, True, "1日の勤務時間（時間）", "d"],
          f"the settings dialog's fields {fields}")
    check(page.focused() == "dayHours", f"focus in the settings {page.focused()!r}")
    # An 8-hour day, copies in decimal hours, nothing said.
    page.type(Keys.BACKSPACE * 3 + "8" + Keys.TAB + Keys.BACKSPACE * 3 + "0")
    check(page.js("return [dayHours.value, dayMinutes.value];") == ["8", "0"],
          "the day length typed")
    page.js("const f = document.getElementById('copyForm'); f.selectedIndex = 2;")
    page.driver.find_element("css selector", "label:has(#speakResults)").click()
    page.shot("settings")
    page.driver.find_element("css selector", "#settingsBox .ok").click()
    page.wait(lambda: not page.js(f"return {dialog}.open;"), "OK closing the settings")

    def eight_hours_make_a_day(when):
        page.type("0:8:+")
        page.wait(lambda: page.value("Edit1") == "   1日   0時   0分  ", f"an 8-hour day {when}")
        page.ctrl("c", "copy")
        page.wait(lambda: page.js("return await navigator.clipboard.readText();") == "8.00",
                  f"Ctrl+C in hours {when}")
        check(page.text("spoken") == "", f"nothing said {when}: {page.text('spoken')!r}")
    eight_hours_make_a_day("after OK")
    page.open()
    eight_hours_make_a_day("after a reload")
    # A second tab changes the day back: the first takes it over.
    first = page.driver.current_window_handle
    page.driver.switch_to.new_window("tab")
    page.open()
    page.js("localStorage.setItem(arguments[0], arguments[1]);",
            *page.js("const k = Object.keys(localStorage).find(k => k.startsWith('movrelta:'));"
                     "return [k, localStorage.getItem(k).replace(/dayMinutes=480/, 'dayMinutes=465')];"))
    page.driver.close()
    page.driver.switch_to.window(first)
    page.type("a0:8:+")
    page.wait(lambda: page.value("Edit1") == "   1日   0時  15分  ",
              "the day length another tab kept")
    check(page.text("notice") == "", f"a notice with storage {page.text('notice')!r}")
    page.js("localStorage.clear();")
    # A browser that refuses the page its storage: said once, and the page
    # works for the visit.
    refusal = page.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {
        "source": "Object.defineProperty(window, 'localStorage', {get() {"
                  "throw new DOMException('refused', 'SecurityError'); }});"})
    try:
        page.open()
        page.wait(lambda: page.text("notice").startswith("このブラウザーはページに保存"),
                  "the notice that nothing is kept")
        page.type("0:8:+")
        page.wait(lambda: page.value("Edit1") == "   1日   0時  15分  ", "a 7 h 45 min day")
    finally:
        page.driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", refusal)


def main():
    source = sys.argv[1]
    shots = sys.argv[2] if len(sys.argv) > 2 else None
    if shots:
        os.makedirs(shots, exist_ok=True)
    folder = tempfile.mkdtemp(prefix="movrelta-page-")
    shutil.copy(source, os.path.join(folder, "movrelta.html"))
    check(os.path.getsize(source) <= 512 * 1024, f"the page is {os.path.getsize(source)} bytes")
    page = Page(folder, shots)
    try:
        for scenario in (layout_and_start, worked_example_by_mouse, keyboard, unit_field,
                         rpn_from_query, error_box, context_menu, clipboard, dialogs, scale,
                         tape, tape_files, tape_rows, settings):
            print("--", scenario.__name__)
            try:
                scenario(page)
            except Exception:  # one broken scenario does not hide the others
                failures.append(scenario.__name__ + ": " + traceback.format_exc())
                print(traceback.format_exc(), file=sys.stderr)
        # Nothing the page did on the way was refused (a blocked request, a
        # script the policy forbids) or failed in its script.
        check(page.js("return performance.getEntriesByType('resource').length;") == 0,
              "the page made no request")
        errors = page.console_errors()
        check(not errors, f"console errors: {errors}")
        check(os.listdir(folder) == ["movrelta.html"], f"files beside the page {os.listdir(folder)}")
    finally:
        page.close()
        shutil.rmtree(folder, ignore_errors=True)
    if failures:
        print(f"{len(failures)} check(s) failed", file=sys.stderr)
        return 1
    print("all page checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
