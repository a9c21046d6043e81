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

  function byName(name) {
    return document.getElementById(name);
  }

  function call(name, types, args) {
    return Module.ccall(name, "number", types, args);
  }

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
    showError(caption, message, ok) {
      const back = document.activeElement;
      box.querySelector(".caption").textContent = caption;
      box.querySelector(".message").textContent = message;
      const button = box.querySelector("button");
      button.textContent = ok;
      box.addEventListener("close", () => {
        if (back && back.focus) {
          back.focus();
        }
      }, { once: true });
      if (!box.open) {
        box.showModal();
      }
      button.focus();
    },
  };

  box.querySelector("button").addEventListener("click", () => box.close());

  function key(up, e) {
    if (!started || box.open || e.isComposing || e.keyCode === 229 || e.metaKey) {
      return;
    }
    const chars = [...e.key];
    const character = chars.length === 1 ? chars[0].codePointAt(0) : 0;
    const done = call("web_key",
      ["number", "number", "number", "number", "number", "number", "string"],
      [up ? 1 : 0, e.keyCode, character, e.shiftKey ? 1 : 0, e.ctrlKey ? 1 : 0,
        e.altKey ? 1 : 0, focusedName()]);
    if (done) {
      e.preventDefault();
    }
  }
  window.addEventListener("keydown", (e) => key(false, e), true);
  window.addEventListener("keyup", (e) => key(true, e), true);

  return {
    page,
    onRuntimeInitialized() {
      started = true;
      call("web_start", ["string"], [location.search.replace(/^\?/, "")]);
    },
  };
})();
