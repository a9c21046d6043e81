// The page's own script: it draws the controls the calculator's side lists,
// shows the texts it sets and hands it every click and key. It knows no
// rule and no text of the calculator; web/page.cpp calls the methods of
// Module.page below.
"use strict";

var Module = (function () {
  const kinds = ["label", "display", "unitField", "groupBox", "radio", "button"];
  const fonts = ["caption", "japaneseCaption", "display", "unit"];
  const form = document.getElementById("Form1");
  const status = document.getElementById("spoken");
  const box = document.getElementById("errorBox");
  const menu = document.getElementById("menu");
  const listBox = document.getElementById("listBox");
  const scaleBox = document.getElementById("scaleBox");
  // The dialogs' fields in the order the calculator's side gave them.
  let scaleFields = [];
  let settingsFields = [];
  const scaleOk = scaleBox.querySelector(".ok");
  const settingsBox = document.getElementById("settingsBox");
  const setting = (id) => document.getElementById(id);
  const tape = document.getElementById("tape");
  const askBox = document.getElementById("askBox");

  const tapeList = tape.querySelector(".rows");
  let tapeRows = [];
  // The correction field over a row.
  const field = document.createElement("input");
  field.className = "correction";
  field.hidden = true;
  tape.append(field);
  let retryTimer = 0;
  let copying = null;
  let group = null;
  let groupRect = null;
  const radios = [];
  let started = false;

  function place(el, left, top, width, height) {
    el.style.left = left + "px";
    el.style.top = top + "px";
    el.style.width = width + "px";
    el.style.height = height + "px";
  }

  // Text typed into the unit field without a key press seen here (a phone's
  // keyboard, an input method) is refused as a typed key would be; pasted
  // and dropped text is the field's.
  function unitInput(el) {
    let before = null;
    const takes = (text) => call("web_unitTakes", ["string"], [text]) !== 0;
    el.addEventListener("beforeinput", (e) => {
      if (e.inputType === "insertText" && e.data && !e.isComposing && !takes(e.data)) {
        e.preventDefault();
      }
    });
    el.addEventListener("compositionstart", () => {
      before = [el.value, el.selectionStart, el.selectionEnd];
    });
    el.addEventListener("compositionend", (e) => {
      if (before && e.data && !takes(e.data)) {
        el.value = before[0];
        el.setSelectionRange(before[1], before[2]);
      }
      before = null;
    });
  }

  function byName(name) {
    return document.getElementById(name);
  }

  function call(name, types, args) {
    return Module.ccall(name, "number", types, args);
  }
  // What the page tells the calculator's side of itself, by name.
  const send = (what) => call("web_event", ["string"], [what]);

  function focusedName() {
    const el = document.activeElement;
    return el && el !== document.body && form.contains(el) ? el.id : "";
  }

  const page = {
    addControl(name, kind, left, top, width, height, caption, font, tooltip, accessibleName) {
      let el;
      switch (kinds[kind]) {
        case "label":
          el = document.createElement("span");
          break;
        case "display":
        case "unitField":
          el = document.createElement("input");
          el.type = "text";
          el.readOnly = kinds[kind] === "display";
          el.tabIndex = -1;
          el.spellcheck = false;
          el.autocomplete = "off";
          if (!el.readOnly) {
            el.inputMode = "numeric";
            unitInput(el);
          }
          break;
        case "groupBox": {
          el = document.createElement("fieldset");
          const legend = document.createElement("legend");
          legend.textContent = caption;
          el.append(legend);
          group = el;
          groupRect = { left, top };
          break;
        }
        case "radio": {
          const input = document.createElement("input");
          input.type = "radio";
          input.name = "rounding";
          input.id = name;
          input.value = String(radios.length);
          radios.push(input);
          const label = document.createElement("label");
          label.className = "radio font-" + fonts[font];
          label.htmlFor = name;
          label.append(input, document.createTextNode(caption));
          // Placed within the group's frame, whose border is 1 pixel.
          place(label, left - groupRect.left - 1, top - groupRect.top - 1, width, height);
          group.append(label);
          return;
        }
        case "button":
          el = document.createElement("button");
          el.type = "button";
          el.tabIndex = -1;
          el.textContent = caption;
          el.addEventListener("click", () => {
            el.focus();
            call("web_click", ["string"], [name]);
          });
          break;
      }
      el.id = name;
      el.classList.add(kinds[kind], "font-" + fonts[font]);
      if (tooltip) {
        el.title = tooltip;
      }
      if (accessibleName) {
        el.setAttribute("aria-label", accessibleName);
      }
      place(el, left, top, width, height);
      form.append(el);
    },
    setText(name, text) {
      const el = byName(name);
      if (el instanceof HTMLInputElement) {
        el.value = text;
      } else {
        el.textContent = text;
      }
    },
    text(name) {
      return byName(name).value;
    },
    checkedItem() {
      return radios.findIndex((r) => r.checked);
    },
    check(index) {
      if (radios[index]) {
        radios[index].checked = true;
      }
    },
    radioHasFocus() {
      return radios.includes(document.activeElement) ? 1 : 0;
    },
    focus(name) {
      const el = byName(name);
      if (el) {
        el.focus();
      }
    },
    say(sentence) {
      // A sentence said twice in a row is still a change.
      status.textContent = "";
      status.textContent = sentence;
    },
    setTitle(title) {
      document.title = title;
    },
    menuItem(id, text, shortcut, enabled, checked, tooltip, separatorAfter, sub) {
      const item = document.createElement("div");
      item.setAttribute("role", checked ? "menuitemcheckbox" : "menuitem");
      item.tabIndex = -1;
      item.dataset.command = String(id);
      const label = document.createElement("span");
      label.textContent = text;
      const keys = document.createElement("span");
      keys.className = "shortcut";
      keys.textContent = shortcut;
      item.append(label, keys);
      if (!enabled) {
        item.setAttribute("aria-disabled", "true");
      }
      if (checked) {
        item.setAttribute("aria-checked", "true");
      }
      if (tooltip) {
        item.title = tooltip;
      }
      if (sub) {
        let parent = menu.lastElementChild;
        if (parent && parent.getAttribute("role") === "separator") {
          parent = parent.previousElementSibling;
        }
        let flyout = parent.querySelector("[role=menu]");
        if (!flyout) {
          flyout = document.createElement("div");
          flyout.setAttribute("role", "menu");
          flyout.className = "flyout";
          parent.setAttribute("aria-haspopup", "menu");
          parent.classList.add("parent");
          parent.append(flyout);
        }
        flyout.append(item);
        return;
      }
      menu.append(item);
      if (separatorAfter) {
        const line = document.createElement("div");
        line.setAttribute("role", "separator");
        menu.append(line);
      }
    },
    copyText(text) {
      if (copying) {
        copying.clipboardData.setData("text/plain", text);
        return;
      }
      // The menu's copy: the browser's own copy, which comes back as an event.
      copying = { pending: text };
      document.execCommand("copy");
      copying = null;
    },
    readClipboard() {
      const refused = () => send("pasteRefused");
      if (!navigator.clipboard || !navigator.clipboard.readText) {
        refused();
        return;
      }
      navigator.clipboard.readText().then(
        (text) => call("web_paste", ["string", "string"], [text, ""]), refused);
    },
    // The scale dialog: its fields [name, label, note, text], its modes'
    // names and the one chosen.
    showScale(caption, fields, roundingLabel, modes, mode, ok, cancel) {
      scaleBox.querySelector(".caption").textContent = caption;
      scaleFields = fields.map(([name, label, note, text]) => {
        scaleBox.querySelector(`label[for="${name}"]`).textContent = label;
        if (note) {
          scaleBox.querySelector(".hint").textContent = note;
        }
        setting(name).value = text;
        return setting(name);
      });
      document.getElementById("scaleRoundingLabel").textContent = roundingLabel;
      scaleBox.querySelector(".modes").replaceChildren(...modes.map((name, i) => {
        const input = document.createElement("input");
        input.type = "radio";
        input.name = "scaleMode";
        input.value = String(i);
        input.checked = i === mode;
        input.addEventListener("change", scaleChanged);
        const label = document.createElement("label");
        label.append(input, document.createTextNode(name));
        return label;
      }));
      scaleOk.textContent = ok;
      scaleBox.querySelector(".cancel").textContent = cancel;
      modal(scaleBox, scaleFields[0]);
    },
    scaleLine(line, applicable) {
      document.getElementById("liveLine").textContent = line;
      scaleOk.disabled = !applicable;
    },
    closeScale() {
      scaleBox.close();
    },
    // The settings dialog: its fields [name, kind (0 a number, 1 a list of
    // `items`, 2 a check box), label, access key, unit, accessible name,
    // tooltip, enabled, items, value].
    showSettings(caption, ok, cancel, fields) {
      settingsFields = fields.map(([name, kind, label, key, unit, accessibleName, tooltip,
        enabled, items, value]) => {
        const input = setting(name);
        const text = kind === 2 ? input.nextElementSibling
          : settingsBox.querySelector(`label[for="${name}"]`);
        if (text) {
          text.textContent = label;
        }
        if (kind === 0) {
          input.nextElementSibling.textContent = unit;
        }
        if (kind === 1) {
          input.replaceChildren(...items.map((t) => new Option(t)));
        }
        input.setAttribute("aria-label", accessibleName);
        input.accessKey = key.toLowerCase();
        (kind === 2 ? input.parentElement : input).title = tooltip;
        input.disabled = !enabled;
        page.settingsValue(name, value);
        return [input, kind];
      });
      settingsBox.querySelector(".caption").textContent = caption;
      settingsBox.querySelector(".ok").textContent = ok;
      settingsBox.querySelector(".cancel").textContent = cancel;
      modal(settingsBox, settingsFields[0][0]);
    },
    settingsValue(name, [value, min, max]) {
      const input = setting(name);
      if (input.type === "checkbox") {
        input.checked = value !== 0;
      } else if (input instanceof HTMLSelectElement) {
        input.selectedIndex = value;
      } else {
        input.min = String(min);
        input.max = String(max);
        input.value = String(value);
      }
    },
    keepFile(key, text) {
      // At once, so that another tab of the page adds its rows to these
      // (see the storage event below).
      moved.set(key, text);
      try {
        if (text === null) {
          localStorage.removeItem(key);
        } else {
          localStorage.setItem(key, text);
        }
      } catch (e) {
        storageRefused();
      }
    },
    retryAfter(milliseconds) {
      clearTimeout(retryTimer);
      retryTimer = setTimeout(() => send("retry"), milliseconds);
    },
    // The panel's texts; its first buttons [command, text] give their
    // commands' numbers.
    tapeTexts(title, commands, save, open, close, accent) {
      tape.style.setProperty("--accent", "#" + accent.toString(16).padStart(6, "0"));
      tape.querySelector(".caption").textContent = title;
      tape.querySelector(".close").setAttribute("aria-label", close);
      tape.querySelector(".close").title = close;
      const buttons = tape.querySelectorAll(".buttons button");
      commands.forEach(([command, t], i) => {
        buttons[i].textContent = t;
        buttons[i].dataset.command = String(command);
      });
      buttons[commands.length].textContent = save;
      buttons[commands.length + 1].textContent = open;
      tape.hidden = false;
    },
    // A line of the list: its time, key, entry's parts [text, accent,
    // bold], result, hours and correction; whether it is selected and the
    // current one.
    tapeLine(divider, time, key, entry, result, hours, correction, selected, current) {
      const row = document.createElement("div");
      row.setAttribute("role", "option");
      row.setAttribute("aria-selected", String(selected));
      row.dataset.line = String(tapeRows.length);
      tapeRows.push(row);
      if (current) {
        row.className = "current";
        row.id = "tapeCurrent";
      }
      if (divider) {
        row.classList.add("divider");
        return;
      }
      for (const [name, t] of [["time", time], ["key", key], ["entry", entry],
        ["result", result], ["hours", hours]]) {
        const cell = document.createElement("span");
        cell.className = name;
        if (name === "entry") {
          cell.append(...t.map(([text, accent, bold]) => {
            const ink = document.createElement("span");
            ink.className = (accent ? "accent" : "") + (bold ? " bold" : "");
            ink.textContent = text;
            return ink;
          }));
        } else {
          cell.textContent = t;
        }
        row.append(cell);
      }
      if (correction) {
        row.title = correction;
      }
    },
    // The lines given since the last time, with the status line.
    showTape(status, toNewest, toCurrent) {
      const rows = tapeRows;
      tapeRows = [];
      // A line drawn as before stays where it is, only its selection
      // changed, so that a click's second half and a double click find it
      // (a line taken out and put back is a new target to the browser).
      const old = [...tapeList.children];
      rows.forEach((row, i) => {
        const was = old[i];
        if (!was) {
          tapeList.append(row);
        } else if (was.innerHTML !== row.innerHTML || was.title !== row.title) {
          was.replaceWith(row);
        } else {
          for (const name of ["aria-selected", "class", "id"]) {
            const value = row.getAttribute(name);
            value === null ? was.removeAttribute(name) : was.setAttribute(name, value);
          }
        }
      });
      old.slice(rows.length).forEach((was) => was.remove());
      const row = document.getElementById("tapeCurrent");
      if (row) {
        tapeList.setAttribute("aria-activedescendant", row.id);
      } else {
        tapeList.removeAttribute("aria-activedescendant");
      }
      if (toNewest) {
        tapeList.scrollTop = tapeList.scrollHeight;
      }
      if (toCurrent && row) {
        row.scrollIntoView({ block: "nearest" });
      }
      tape.querySelector(".status").textContent = status;
      placeField();
    },
    // The keyboard's context menu, at a point of the form.
    openMenuAt(x, y) {
      const f = form.getBoundingClientRect();
      openMenu(f.left + x, f.top + y, false);
    },
    openRowMenuAt(x, y) {
      openMenu(x, y, true);
    },
    closeCorrection() {
      field.hidden = true;
      tapeList.focus();
    },
    openCorrection(line, text, name, description) {
      field.value = text;
      field.setAttribute("aria-label", name);
      field.title = description;
      field.dataset.line = String(line);
      field.hidden = false;
      placeField();
      field.focus();
      field.select();
    },
    download(path, name, type) {
      const data = Module.FS.readFile(path);
      Module.FS.unlink(path);
      const link = document.createElement("a");
      link.href = URL.createObjectURL(new Blob([data], { type }));
      link.download = name;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 0);
    },
    notice(text) {
      document.getElementById("notice").textContent = text;
    },
    // A box of texts (the error box, the tape's question, the key list and
    // the version box): its caption, its message, its buttons' texts, the
    // focus on the last, and a table whose first line is its heading.
    showMessage(id, caption, message, buttons, table) {
      const dialog = document.getElementById(id);
      dialog.querySelector(".caption").textContent = caption;
      dialog.querySelector(".message, .heading").textContent = message;
      const pressed = dialog.querySelectorAll(".buttons button");
      buttons.forEach((t, i) => { pressed[i].textContent = t; });
      const lines = dialog.querySelector("table");
      if (lines) {
        lines.replaceChildren();
        if (table) {
          const head = lines.createTHead().insertRow();
          for (const t of table[0]) {
            const th = document.createElement("th");
            th.textContent = t;
            head.append(th);
          }
          const body = lines.createTBody();
          for (const line of table.slice(1)) {
            const row = body.insertRow();
            for (const t of line) {
              row.insertCell().textContent = t;
            }
          }
        }
      }
      modal(dialog, pressed[buttons.length - 1]);
    },
  };

  // A dialog over the page; the focus goes back where it was when it closes.
  function modal(dialog, button) {
    if (dialog.open) {
      return;
    }
    const back = document.activeElement;
    dialog.addEventListener("close", () => {
      if (back && back.focus) {
        back.focus();
      }
    }, { once: true });
    dialog.showModal();
    button.focus();
  }
  for (const dialog of [box, listBox]) {
    dialog.querySelector(".buttons button").addEventListener("click", () => dialog.close());
  }
  function dialogOpen() {
    return box.open || listBox.open || scaleBox.open || settingsBox.open || askBox.open;
  }

  // The tape's list: clicks, a double click (as Enter, the recall) and
  // the keys in the panel go to the calculator's side, which keeps the
  // current and selected lines.
  tapeList.addEventListener("mousedown", (e) => {
    const row = e.target.closest("[role=option]");
    if (row) {
      call("web_tapeClick", ["number", "number", "number", "number"],
        [Number(row.dataset.line), e.ctrlKey ? 1 : 0, e.shiftKey ? 1 : 0, e.button === 0 ? 1 : 0]);
    }
  });
  const tapeKey = (e, onList) => call("web_tapeKey",
    ["number", "number", "number", "number", "number"],
    [e.keyCode, e.shiftKey ? 1 : 0, e.ctrlKey ? 1 : 0, e.altKey ? 1 : 0, onList ? 1 : 0]);
  tapeList.addEventListener("dblclick", (e) => {
    if (e.target.closest("[role=option]")) {
      send("doubleClick");
    }
  });
  tape.addEventListener("keydown", (e) => {
    if (e.target === field || e.isComposing || e.metaKey) {
      return;
    }
    const done = tapeKey(e, e.target === tapeList);
    if (done) {
      e.preventDefault();
    }
    if (done === 2 && menu.hidden && !dialogOpen()) {
      rowMenuByKeyboard();
    }
  });
  // The correction field: its keys go to the calculator's side (Enter
  // corrects, Escape cancels); leaving it or scrolling the rows under it
  // cancel (CorrectionEnd's numbers).
  function placeField() {
    const row = tapeList.children[Number(field.dataset.line)];
    const entry = row && row.querySelector(".entry");
    if (field.hidden || !entry) {
      return;
    }
    const r = entry.getBoundingClientRect();
    const t = tape.getBoundingClientRect();
    place(field, r.left - t.left - 1, r.top - t.top - 1, r.width + 2, r.height + 2);
  }
  function endCorrection(how) {
    if (!field.hidden) {
      page.closeCorrection();
      call("web_correctionEnd", ["number", "string"], [how, field.value]);
    }
  }
  field.addEventListener("keydown", (e) => {
    if (!e.isComposing &&
        call("web_correctionKey", ["number", "string"], [e.keyCode, field.value])) {
      e.preventDefault();
      e.stopPropagation();
    }
  });
  field.addEventListener("blur", () => endCorrection(2));
  tapeList.addEventListener("scroll", () => endCorrection(3));

  // The tape panel's buttons: すべてコピー, CSV に書き出す…, クリア by
  // their commands, and its closing; the clear question's answer.
  tape.querySelectorAll(".buttons button:not(.save):not(.open)").forEach((button) => {
    button.addEventListener("click", () => command(Number(button.dataset.command), true));
  });
  // ファイルに保存 and ファイルを開く…: a file past the size a kept tape may
  // have is refused before it is read; one that is read goes to the page's
  // reader through the file system.
  tape.querySelector(".save").addEventListener("click", () => send("tapeSave"));
  const picker = tape.querySelector("input[type=file]");
  tape.querySelector(".open").addEventListener("click", () => picker.click());
  picker.addEventListener("change", () => {
    const file = picker.files[0];
    picker.value = "";
    if (!file) {
      return;
    }
    if (file.size > call("web_tapeFileLimit", [], [])) {
      call("web_tapeOpen", ["string"], [""]);
      return;
    }
    file.arrayBuffer().then((data) => {
      const path = "/tmp/opened-tape";
      Module.FS.writeFile(path, new Uint8Array(data));
      call("web_tapeOpen", ["string"], [path]);
    }, () => call("web_tapeOpen", ["string"], [""]));
  });
  tape.querySelector(".close").addEventListener("click", () => {
    tape.hidden = true;
    endCorrection(2);
    send("tapeClosed");
  });
  askBox.querySelector(".yes").addEventListener("click", () => {
    askBox.close();
    send("tapeAnswered");
  });
  askBox.querySelector(".no").addEventListener("click", () => askBox.close());

  // 設定…: every change and OK go to the calculator's side; Enter in a
  // field is OK.
  const settingValue = ([input, kind]) => kind === 0 ? parseInt(input.value, 10) || 0
    : kind === 1 ? input.selectedIndex : input.checked ? 1 : 0;
  settingsBox.addEventListener("input", (e) => {
    const at = settingsFields.findIndex(([input]) => input === e.target);
    if (at >= 0) {
      call("web_settingsValue", ["number", "number"], [at, settingValue(settingsFields[at])]);
    }
  });
  settingsBox.addEventListener("close", () => { settingsFields = []; });
  const settingsOk = () => {
    const values = settingsFields.map(settingValue);
    settingsBox.close();
    values.forEach((value, at) => call("web_settingsValue", ["number", "number"], [at, value]));
    send("settingsOk");
  };
  settingsBox.querySelector(".ok").addEventListener("click", settingsOk);
  settingsBox.querySelector(".cancel").addEventListener("click", () => settingsBox.close());
  settingsBox.addEventListener("keydown", (e) => {
    if (e.key === "Enter" && !e.isComposing && e.target instanceof HTMLInputElement &&
        e.target.type === "number") {
      e.preventDefault();
      settingsOk();
    }
  });

  // The page's storage. Where the browser refuses it the page says so once
  // and takes nothing more over from it.
  let refused = false;
  function storageRefused() {
    if (!refused) {
      refused = true;
      send("storageRefused");
    }
  }
  // The names the page's storage keeps the calculator's files under (the
  // settings, the tape); what it holds there goes to the calculator's side,
  // before the start and whenever another tab of the page wrote it.
  let keptKeys = [];
  // The text last moved either way under each name: only another one
  // crosses, through a file (a text of any size).
  const moved = new Map();
  function holds(key, text) {
    if (moved.has(key) && moved.get(key) === text) {
      return;
    }
    moved.set(key, text);
    const path = "/tmp/kept-text";
    if (text !== null) {
      Module.FS.writeFile(path, text);
    }
    call("web_storageHolds", ["string", "string"], [key, text === null ? "" : path]);
  }
  function holdsAll() {
    try {
      for (const key of keptKeys) {
        holds(key, localStorage.getItem(key));
      }
    } catch (e) {
      storageRefused();
    }
  }
  window.addEventListener("storage", (e) => {
    if (started && keptKeys.includes(e.key)) {
      holds(e.key, e.newValue);
    }
  });
  // The browser may hand this tab a key or a click before the storage event
  // of another tab's write: what the storage holds now is taken over first,
  // so that this tab's next row is added to the other's, never over them.
  function takeOverKept() {
    if (started && !refused) {
      holdsAll();
    }
  }
  for (const type of ["keydown", "mousedown", "paste", "drop"]) {
    window.addEventListener(type, takeOverKept, true);
  }

  // 結果の計算…: every change to the calculator's side, which says what OK
  // would do; Enter is OK where OK can be pressed.
  function scaleChanged(e) {
    const at = scaleFields.indexOf(e.target);
    call("web_scaleChanged", ["number", "string", "number"],
      [at, at >= 0 ? e.target.value : "", at >= 0 ? -1 : Number(e.target.value)]);
  }
  for (const input of scaleBox.querySelectorAll(".fields input")) {
    input.addEventListener("input", scaleChanged);
  }
  scaleOk.addEventListener("click", () => send("scaleOk"));
  scaleBox.querySelector(".cancel").addEventListener("click", () => scaleBox.close());
  scaleBox.addEventListener("close", () => {
    scaleFields = [];
    send("scaleClosed");
  });
  scaleBox.addEventListener("keydown", (e) => {
    if (e.key === "Enter" && !e.isComposing && !(e.target instanceof HTMLButtonElement) &&
        !box.open) {
      e.preventDefault();
      if (!scaleOk.disabled) {
        scaleOk.click();
      }
    }
  });

  // The form's background and its marks take no focus, as in a window.
  form.addEventListener("mousedown", (e) => {
    if (e.target === form || e.target.matches(".label, fieldset, legend")) {
      e.preventDefault();
    }
  });

  // The context menu: its items come from the calculator's side each time.
  let menuBack = null;
  // onTape: the row menu of the tape's list, its items row commands.
  function openMenu(x, y, onTape) {
    menu.replaceChildren();
    menuBack = document.activeElement;
    menu.dataset.tape = onTape ? "1" : "";
    call("web_menu", ["number"], [onTape ? 1 : 0]);
    menu.hidden = false;
    const width = menu.offsetWidth;
    const height = menu.offsetHeight;
    menu.style.left = Math.max(0, Math.min(x, innerWidth - width)) + "px";
    menu.style.top = Math.max(0, Math.min(y, innerHeight - height)) + "px";
    menuItems(menu)[0].focus();
  }
  // The row menu the keyboard asks for: at the list's current line, where
  // the calculator's side puts it (Module.page.openRowMenuAt).
  function rowMenuByKeyboard() {
    const box = (r, dx, dy, w, h) => [r.left + dx, r.top + dy, w, h].map(Math.round);
    const line = tapeList.querySelector(".current");
    const r = line ? line.getBoundingClientRect() : null;
    call("web_rowMenu", Array(9).fill("number"), [line ? 1 : 0,
      ...(r ? box(r, 0, 0, r.width, r.height) : [0, 0, 0, 0]),
      ...box(tapeList.getBoundingClientRect(), tapeList.clientLeft, tapeList.clientTop,
        tapeList.clientWidth, tapeList.clientHeight)]);
  }
  function closeMenu() {
    if (!menu.hidden) {
      menu.hidden = true;
      if (menuBack && menuBack.focus) {
        menuBack.focus();
      }
    }
  }
  // A menu item, by its number, or with `onTape` a command of the tape
  // panel's.
  const command = (number, onTape) => call("web_command", ["number", "number"],
    [number, onTape ? 1 : 0]);
  function menuItems(list) {
    return [...list.children].filter((e) => e.getAttribute("role") !== "separator");
  }
  function choose(item) {
    if (item.classList.contains("parent")) {
      const first = menuItems(item.querySelector("[role=menu]"))[0];
      item.classList.add("open");
      first.focus();
      return;
    }
    if (item.getAttribute("aria-disabled") === "true") {
      return;
    }
    closeMenu();
    command(Number(item.dataset.command), menu.dataset.tape);
  }
  function menuKey(e) {
    const item = document.activeElement.closest("[role^=menuitem]");
    const list = item ? item.parentElement : menu;
    const items = menuItems(list);
    const at = items.indexOf(item);
    switch (e.key) {
      case "ArrowDown":
      case "ArrowUp": {
        const step = e.key === "ArrowDown" ? 1 : -1;
        items[(at + step + items.length) % items.length].focus();
        break;
      }
      case "ArrowRight":
        if (item && item.classList.contains("parent")) {
          choose(item);
        }
        break;
      case "ArrowLeft":
        if (list !== menu) {
          list.parentElement.classList.remove("open");
          list.parentElement.focus();
        }
        break;
      case "Enter":
      case " ":
        if (item) {
          choose(item);
        }
        break;
      case "Escape":
        if (list !== menu) {
          list.parentElement.classList.remove("open");
          list.parentElement.focus();
        } else {
          closeMenu();
        }
        break;
      case "Tab":
        break;
      default:
        return;
    }
    e.preventDefault();
  }
  menu.addEventListener("click", (e) => {
    const item = e.target.closest("[role^=menuitem]");
    if (item) {
      choose(item);
    }
  });
  menu.addEventListener("mouseover", (e) => {
    const item = e.target.closest("[role^=menuitem]");
    if (item) {
      for (const open of menu.querySelectorAll(".open")) {
        if (!open.contains(item)) {
          open.classList.remove("open");
        }
      }
      if (item.classList.contains("parent")) {
        item.classList.add("open");
      }
      item.focus();
    }
  });
  document.addEventListener("mousedown", (e) => {
    if (!menu.hidden && !menu.contains(e.target)) {
      closeMenu();
    }
  }, true);
  document.addEventListener("contextmenu", (e) => {
    e.preventDefault();
    // The tape panel has a menu on its list only.
    const onTape = tape.contains(e.target);
    if (!started || dialogOpen() || !menu.hidden ||
        (onTape && e.target.closest(".rows") !== tapeList)) {
      return;
    }
    let x = e.clientX;
    let y = e.clientY;
    if (e.button !== 2 || (x === 0 && y === 0)) {
      if (!onTape) {
        call("web_keyboardMenu", ["string"], [focusedName()]);
        return;
      }
      rowMenuByKeyboard();
      return;
    }
    openMenu(x, y, onTape);
  });

  // Copy and paste: the browser's events, which need no permission.
  document.addEventListener("copy", (e) => {
    if (copying && copying.pending !== undefined) {
      e.clipboardData.setData("text/plain", copying.pending);
      e.preventDefault();
      return;
    }
    copying = e;
    const done = started && call("web_copy", ["string", "number"],
      [focusedName(), document.activeElement === tapeList ? 1 : 0]);
    copying = null;
    if (done) {
      e.preventDefault();
    }
  });
  document.addEventListener("paste", (e) => {
    const text = e.clipboardData.getData("text/plain");
    if (started && call("web_paste", ["string", "string"], [text, focusedName()])) {
      e.preventDefault();
    }
  });

  function key(up, e) {
    if (!menu.hidden) {
      if (!up) {
        menuKey(e);
      }
      return;
    }
    if (!started || dialogOpen() || e.metaKey || tape.contains(document.activeElement)) {
      return;
    }
    const chars = [...e.key];
    const character = chars.length === 1 ? chars[0].codePointAt(0) : 0;
    const done = call("web_key",
      ["number", "number", "number", "number", "number", "number", "number", "string"],
      [up ? 1 : 0, e.keyCode, character, e.isComposing ? 1 : 0, e.shiftKey ? 1 : 0,
        e.ctrlKey ? 1 : 0, e.altKey ? 1 : 0, focusedName()]);
    if (done) {
      e.preventDefault();
    }
    // The context menu's keys: at the focused control.
    if (done === 2) {
      call("web_keyboardMenu", ["string"], [focusedName()]);
    }
  }
  window.addEventListener("keydown", (e) => key(false, e), true);
  window.addEventListener("keyup", (e) => key(true, e), true);

  return {
    page,
    onRuntimeInitialized() {
      keptKeys = Module.ccall("web_keptFiles", "string", [], []).split("\n");
      holdsAll();
      started = true;
      call("web_start", ["string"], [location.search.replace(/^\?/, "")]);
      requestAnimationFrame(() => setTimeout(() => send("shown"), 0));
    },
  };
})();
