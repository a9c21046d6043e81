// The calculator window as a web page: the form's handlers (ui/form.h) over
// controls the page's script draws. Everything the script does comes
// through the few calls below: it creates the controls this side lists,
// shows the texts this side sets and hands over every click and key with
// the name of the control that has the focus. Every call from the page is
// one event; what it throws is shown in the error box and the page goes on.
#include "store/tapekeeper.h"
#include "store/tapestore.h"
#include "ui/commands.h"
#include "ui/form.h"
#include "ui/keptfiles.h"
#include "ui/keymap.h"
#include "ui/layout.h"
#include "ui/query.h"
#include "ui/scaledialog.h"
#include "ui/session.h"
#include "ui/settings.h"
#include "ui/settingsdialog.h"
#include "ui/speech.h"
#include "ui/tapewindow.h"
#include "ui/texts.h"
#include "worktime/errors.h"
#include "worktime/text.h"

#include <cstdlib>
#include <emscripten.h>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the page's script does (web/page.js, the object `Module.page`).
// clang-format off
EM_JS(void, page_addControl, (const char* name, int kind, int left, int top, int width,
                              int height, const char* caption, int font, const char* tooltip,
                              const char* accessibleName), {
    Module.page.addControl(UTF8ToString(name), kind, left, top, width, height,
                           UTF8ToString(caption), font, UTF8ToString(tooltip),
                           UTF8ToString(accessibleName));
});
EM_JS(void, page_setText, (const char* name, const char* text), {
    Module.page.setText(UTF8ToString(name), UTF8ToString(text));
});
EM_JS(char*, page_text, (const char* name), {
    const text = Module.page.text(UTF8ToString(name));
    const size = lengthBytesUTF8(text) + 1;
    const copy = _malloc(size);
    stringToUTF8(text, copy, size);
    return copy;
});
EM_JS(int, page_checkedItem, (), { return Module.page.checkedItem(); });
EM_JS(void, page_check, (int index), { Module.page.check(index); });
EM_JS(int, page_radioHasFocus, (), { return Module.page.radioHasFocus(); });
EM_JS(void, page_focus, (const char* name), { Module.page.focus(UTF8ToString(name)); });
EM_JS(void, page_say, (const char* sentence), { Module.page.say(UTF8ToString(sentence)); });
EM_JS(void, page_showError, (const char* caption, const char* message, const char* ok), {
    Module.page.showError(UTF8ToString(caption), UTF8ToString(message), UTF8ToString(ok));
});
EM_JS(void, page_setTitle, (const char* title), { Module.page.setTitle(UTF8ToString(title)); });
EM_JS(void, page_openMenuAt, (int x, int y), { Module.page.openMenuAt(x, y); });
EM_JS(void, page_menuItem, (int id, const char* text, const char* shortcut, int enabled,
                            int checked, const char* tooltip, int separatorAfter, int sub), {
    Module.page.menuItem(id, UTF8ToString(text), UTF8ToString(shortcut), enabled, checked,
                         UTF8ToString(tooltip), separatorAfter, sub);
});
EM_JS(void, page_copyText, (const char* text), { Module.page.copyText(UTF8ToString(text)); });
EM_JS(void, page_readClipboard, (), { Module.page.readClipboard(); });
EM_JS(void, page_listLine, (const char* keys, const char* meaning), {
    Module.page.listLine(UTF8ToString(keys), UTF8ToString(meaning));
});
EM_JS(void, page_showList, (const char* caption, const char* heading, const char* keyColumn,
                            const char* meaningColumn, const char* close), {
    Module.page.showList(UTF8ToString(caption), UTF8ToString(heading), UTF8ToString(keyColumn),
                         UTF8ToString(meaningColumn), UTF8ToString(close));
});
EM_JS(void, page_scaleField, (const char* name, const char* label, const char* note,
                              const char* text), {
    Module.page.scaleField(UTF8ToString(name), UTF8ToString(label), UTF8ToString(note),
                           UTF8ToString(text));
});
EM_JS(void, page_showScale, (const char* caption, const char* roundingLabel, const char* modes,
                             int mode, const char* ok, const char* cancel), {
    Module.page.showScale(UTF8ToString(caption), UTF8ToString(roundingLabel),
                          UTF8ToString(modes).split("\n"), mode, UTF8ToString(ok),
                          UTF8ToString(cancel));
});
EM_JS(void, page_scaleLine, (const char* line, int applicable), {
    Module.page.scaleLine(UTF8ToString(line), applicable);
});
EM_JS(void, page_closeScale, (), { Module.page.closeScale(); });
EM_JS(void, page_settingsField, (const char* name, int kind, const char* label,
                                 const char* accessKey, const char* unit,
                                 const char* accessibleName, const char* tooltip, int enabled,
                                 const char* items), {
    Module.page.settingsField(UTF8ToString(name), kind, UTF8ToString(label),
                              UTF8ToString(accessKey), UTF8ToString(unit),
                              UTF8ToString(accessibleName), UTF8ToString(tooltip), enabled,
                              UTF8ToString(items).split("\n"));
});
EM_JS(void, page_settingsValue, (const char* name, int value, int min, int max), {
    Module.page.settingsValue(UTF8ToString(name), value, min, max);
});
EM_JS(void, page_showSettings, (const char* caption, const char* ok, const char* cancel), {
    Module.page.showSettings(UTF8ToString(caption), UTF8ToString(ok), UTF8ToString(cancel));
});
EM_JS(void, page_notice, (const char* text), { Module.page.notice(UTF8ToString(text)); });
EM_JS(void, page_retryAfter, (int milliseconds), { Module.page.retryAfter(milliseconds); });
EM_JS(void, page_tapeTexts, (const char* title, const char* copyAll, const char* exportCsv,
                             const char* clear, const char* save, const char* open,
                             const char* close, int accent), {
    Module.page.tapeTexts(UTF8ToString(title), UTF8ToString(copyAll), UTF8ToString(exportCsv),
                          UTF8ToString(clear), UTF8ToString(save), UTF8ToString(open),
                          UTF8ToString(close), accent);
});
EM_JS(void, page_tapeLine, (int divider, const char* time, const char* key, const char* result,
                            const char* hours, const char* correction, int selected,
                            int current), {
    Module.page.tapeLine(divider, UTF8ToString(time), UTF8ToString(key), UTF8ToString(result),
                         UTF8ToString(hours), UTF8ToString(correction), selected, current);
});
EM_JS(void, page_tapeEntryPart, (const char* text, int accent, int bold), {
    Module.page.tapeEntryPart(UTF8ToString(text), accent, bold);
});
EM_JS(void, page_showTape, (const char* status, int toNewest, int toCurrent), {
    Module.page.showTape(UTF8ToString(status), toNewest, toCurrent);
});
EM_JS(void, page_ask, (const char* caption, const char* question, const char* yes,
                       const char* no), {
    Module.page.ask(UTF8ToString(caption), UTF8ToString(question), UTF8ToString(yes),
                    UTF8ToString(no));
});
EM_JS(void, page_download, (const char* path, const char* name), {
    Module.page.download(UTF8ToString(path), UTF8ToString(name));
});
EM_JS(void, page_openCorrection, (int line, const char* text, const char* name,
                                  const char* description), {
    Module.page.openCorrection(line, UTF8ToString(text), UTF8ToString(name),
                               UTF8ToString(description));
});
EM_JS(void, page_closeCorrection, (), { Module.page.closeCorrection(); });
EM_JS(void, page_keepFile, (const char* key, int exists, const char* text), {
    Module.page.keepFile(UTF8ToString(key), exists ? UTF8ToString(text) : null);
});
// clang-format on

namespace movrelta {

namespace {

std::string text(std::string_view s) {
    return std::string(s);
}

class PageSpeaker : public ui::Speaker {
public:
    void say(const std::u16string& sentence) override { page_say(toUtf8(sentence).c_str()); }
};

// The keys the shared rules name (ui/keys.h) by the browser's key codes
// (KeyboardEvent.keyCode); the letters are theirs (65 to 90).
struct BrowserKey {
    unsigned code;
    ui::Key key;
};
constexpr BrowserKey browserKeys[] = {
    {13, ui::Key::enter},  {9, ui::Key::tab},   {32, ui::Key::space},  {8, ui::Key::backspace},
    {27, ui::Key::escape}, {46, ui::Key::del},  {37, ui::Key::left},   {38, ui::Key::up},
    {39, ui::Key::right},  {40, ui::Key::down}, {112, ui::Key::f1},    {113, ui::Key::f2},
    {121, ui::Key::f10},   {93, ui::Key::menu}, {188, ui::Key::comma}, {36, ui::Key::home},
    {35, ui::Key::end},
};

// The code a browser gives every key that goes to an input method.
constexpr unsigned composingCode = 229;

ui::Key keyOf(unsigned code) {
    if (code >= 'A' && code <= 'Z') {
        return ui::letterKey(static_cast<char32_t>(code));
    }
    for (const BrowserKey& k : browserKeys) {
        if (k.code == code) {
            return k.key;
        }
    }
    return ui::Key::none;
}

class TWebForm : public ui::FormHandlers, private ui::KeyHost {
public:
    explicit TWebForm(std::vector<std::u16string> arguments)
        : ui::FormHandlers(std::move(arguments)) {}

    void create() {
        page_setTitle(text(ui::texts::formCaption).c_str());
        for (const ui::Control& control : ui::formControls) {
            page_addControl(text(control.name).c_str(), static_cast<int>(control.kind),
                            control.rect.left, control.rect.top, control.rect.width,
                            control.rect.height, text(control.caption).c_str(),
                            static_cast<int>(control.font), text(control.tooltip).c_str(),
                            text(control.accessibleName).c_str());
        }
    }

    // CalcView: the rounding group, which keeps the focus on its selected
    // item.
    void setModeIndex(int index) override {
        page_check(index);
        if (page_radioHasFocus() != 0) {
            focusSelectedRounding();
        }
    }
    int modeIndex() const override { return page_checkedItem(); }

    // A click on a control of the form (the keypad's buttons do something).
    void clicked(std::string_view name) {
        if (const ui::Control* control = ui::controlNamed(name)) {
            click(control->id);
        }
    }

    // What the page does with a key after this side had it.
    enum class KeyDone { pass, done, menu };

    // A key pressed (or, with `up`, released) in the page: `code` is the
    // key's code (the browser's keyCode), `character` what it types (0 for
    // none), `composing` whether the browser said it goes to an input
    // method, `focus` the focused control's name. done: the page does
    // nothing more with it; `command` is then the command it gives, if any
    // (copy and paste come as the browser's own events, so their keys go on
    // to the browser). A key with Ctrl or Alt the browser may still use
    // itself. menu: the page opens the context menu at the focused control.
    KeyDone key(bool up, unsigned code, char32_t character, bool composing, bool shift, bool ctrl,
                bool alt, std::string_view focus, std::optional<ui::Command>& command) {
        focus_ = ui::controlNamed(focus);
        ui::KeyEvent event;
        event.kind = up ? ui::KeyEvent::Kind::release : ui::KeyEvent::Kind::press;
        event.composing = composing || code == composingCode;
        event.press = {keyOf(code), {shift, ctrl, alt}};
        event.text = character == 0 || character > 0xFFFF
                         ? std::u16string()
                         : std::u16string(1, static_cast<char16_t>(character));
        command_.reset();
        const ui::KeyStep step =
            ui::dispatchKey(ui::withFocusOn(event, focusedControl()), *this, *this);
        using Step = ui::KeyStep::Kind;
        if (command_) {
            if (*command_ == ui::Command::copy || *command_ == ui::Command::paste) {
                return KeyDone::pass;
            }
            command = command_;
            return KeyDone::done;
        }
        switch (step.kind) {
        case Step::focus:
            focusControl(step.target);
            return KeyDone::done;
        case Step::refuse:
            return KeyDone::done;
        case Step::used:
            return up || !(ctrl || alt) ? KeyDone::done : KeyDone::pass;
        case Step::openMenu:
        case Step::editMenu:
            return KeyDone::menu;
        case Step::pass:
        case Step::makeCharacters:
            break;
        }
        return KeyDone::pass;
    }

    // Whether the control called `name` copies and pastes its own text.
    static bool keepsClipboard(std::string_view name) {
        return ui::keepsOwnClipboard(ui::focusOn(ui::controlNamed(name)));
    }

private:
    // ui::KeyHost: the page's one error handler is around the whole event;
    // a command is run by the commands once the key is through.
    void handle(const std::function<void()>& handler) override { handler(); }
    void run(ui::Command command) override { command_ = command; }

    // FormHandlers
    void setControlText(ui::ControlId id, const std::u16string& t) override {
        page_setText(name(id).c_str(), toUtf8(t).c_str());
    }
    std::u16string controlText(ui::ControlId id) const override {
        char* copy = page_text(name(id).c_str());
        std::u16string t = fromUtf8(copy);
        std::free(copy);
        return t;
    }
    static std::string name(ui::ControlId id) { return text(ui::findControl(id)->name); }
    ui::ControlId focusedControl() const override {
        return focus_ != nullptr ? focus_->id : ui::noControl;
    }
    void focusControl(ui::ControlId id) override {
        if (const ui::Control* control = ui::findControl(id)) {
            page_focus(text(control->name).c_str());
            focus_ = control;
        }
    }

    const ui::Control* focus_ = nullptr;
    std::optional<ui::Command> command_;
};

// The context menu's and the shortcuts' commands, as far as a page can
// carry them out. The clipboard is the browser's copy and paste events:
// a copy hands the page the text to put there, a paste brings its text.

// The kept files as the page's storage holds them.
ui::KeptFileMirror& keptFiles() {
    static ui::KeptFileMirror mirror;
    return mirror;
}

class TWebCommands final : public ui::CommandHost,
                           private ui::SettingsWindow,
                           private ui::TapeWindowHost {
public:
    // The settings and the tape kept in the page's storage come back as the
    // files the desktop keeps (the page puts them in place before the start).
    explicit TWebCommands(TWebForm& form)
        : tape_(TapeStore::defaultDirectory(), *this),
          session_(form, std::make_unique<PageSpeaker>(), tape_,
                   static_cast<ui::SettingsWindow&>(*this)) {}
    // The page has drawn itself: now the kept tape is read, not before.
    void shown() { session_.shown(); }
    TWebCommands(const TWebCommands&) = delete;
    TWebCommands& operator=(const TWebCommands&) = delete;

    ui::Session& session() override { return session_; }
    bool canKeepAbove() const override { return false; }
    std::string_view keepAboveRefusal() const override { return ui::texts::keepAboveInBrowser; }
    void setClipboardText(const std::u16string& t) override { page_copyText(toUtf8(t).c_str()); }
    // The menu's paste asks the browser for the clipboard; its answer comes
    // back as a paste (web_paste), or as pasteRefused.
    void askClipboardText() override { page_readClipboard(); }
    // 設定…: every field of the shared dialog; keeping above is refused in
    // a browser.
    void showSettings() override {
        settingsDialog_.emplace(*this);
        std::string forms;
        for (const std::u16string& title : ui::SettingsDialogModel::copyFormTitles()) {
            forms += (forms.empty() ? "" : "\n") + toUtf8(title);
        }
        for (const ui::SettingsFieldText& field : ui::settingsFields) {
            const ui::AccessKeyLabel label = ui::accessKeyLabel(field.label);
            page_settingsField(text(field.name).c_str(), static_cast<int>(field.kind),
                               label.text.c_str(), label.key.c_str(), text(field.unit).c_str(),
                               text(field.accessibleName).c_str(),
                               text(settingsDialog_->tooltip(field.field)).c_str(),
                               settingsDialog_->enabled(field.field) ? 1 : 0,
                               field.kind == ui::SettingsFieldKind::list ? forms.c_str() : "");
            showSettingsValue(field);
        }
        page_showSettings(text(ui::texts::settingsTitle).c_str(), text(ui::texts::dialogOk).c_str(),
                          text(ui::texts::dialogCancel).c_str());
    }
    // The user changed the settings' field at `index` (settingsFields'):
    // the other fields it changes follow (the minutes' range the hours').
    void settingsValue(int index, int value) {
        if (!settingsDialog_ || index < 0 || index >= static_cast<int>(ui::settingsFields.size())) {
            return;
        }
        for (const ui::SettingsField other : settingsDialog_->setValue(
                 ui::settingsFields[static_cast<std::size_t>(index)].field, value)) {
            showSettingsValue(ui::settingsField(other));
        }
    }
    // Another tab kept the file at `path`, which is in place now.
    void keptElsewhere(const std::string& path) { session_.keptFileChanged(path); }
    // OK: what was changed in the dialog takes effect and is kept.
    void settingsChosen() {
        if (settingsDialog_) {
            const ui::SettingsDialogModel dialog = *settingsDialog_;
            settingsDialog_.reset();
            dialog.accept(settings());
        }
    }
    // テープ: the panel beside the calculator, redrawn after every event
    // while it is open.
    void showTape() override {
        tapeOpen_ = true;
        // The layout table's buttons in its order (web_tapeButton's numbers).
        const auto& buttons = ui::tapeButtons;
        page_tapeTexts(text(ui::texts::tapeTitle).c_str(), text(buttons[0].text).c_str(),
                       text(buttons[1].text).c_str(), text(buttons[2].text).c_str(),
                       text(ui::texts::tapeSaveFile).c_str(), text(ui::texts::tapeOpenFile).c_str(),
                       text(ui::texts::close).c_str(),
                       ui::tapeAccent[0] << 16 | ui::tapeAccent[1] << 8 | ui::tapeAccent[2]);
        tape_.opened();
        drawTape();
    }
    void tapeClosed() { tapeOpen_ = false; }
    // After every event: the panel shows the tape as it is now, and the
    // page's storage gets what changed in the kept files.
    void afterEvent() {
        if (tapeOpen_) {
            drawTape();
        }
        for (const ui::KeptFileMirror::Change& change : keptFiles().changes()) {
            page_keepFile(change.storageKey.c_str(), change.text ? 1 : 0,
                          change.text ? change.text->c_str() : "");
        }
    }
    void retry() { tape_.retry(); }
    // A command of the tape panel on its list's current and selected
    // lines; what follows it is the shared model's word.
    void runTape(ui::Command command) {
        const ui::TapeSelection selection = selection_.selection();
        const ui::TapeNext next = tape_.run(command, selection);
        if (next.dropCorrection) {
            page_closeCorrection();
        }
        if (next.select) {
            selectLine(*next.select);
        }
        if (const std::optional<ui::TapeCorrectionField>& field = next.correction) {
            page_openCorrection(static_cast<int>(field->line), toUtf8(field->text).c_str(),
                                toUtf8(field->texts.name).c_str(),
                                toUtf8(field->texts.description).c_str());
        }
        if (next.clipboard) {
            page_copyText(next.clipboard->c_str());
        }
        if (next.question) {
            asked_ = next.question->then;
            page_ask(toUtf8(next.question->title).c_str(), toUtf8(next.question->text).c_str(),
                     toUtf8(next.question->yes).c_str(), toUtf8(next.question->no).c_str());
        }
        if (next.askForCsvFile) {
            exportTape();
        }
    }
    // The row menu of the tape's list at its current line.
    void tapeMenu() {
        for (const ui::MenuItem& item : tape_.rowMenu(selection_.selection().current)) {
            page_menuItem(static_cast<int>(item.command), toUtf8(item.text).c_str(),
                          item.shortcut.c_str(), item.enabled, 0, "", item.separatorAfter, 0);
        }
    }
    // The tape's question was answered yes.
    void tapeAnswered() { runTape(asked_); }
    // A click on the list's line `line`.
    void tapeClicked(std::size_t line, bool ctrl, bool shift, bool primary) {
        selection_.click(line, ctrl, shift, primary);
        showCurrent_ = true;
    }
    // A key in the tape panel, on its list (`onList`) or elsewhere in it:
    // true when it moved the list's current line or gave a row command.
    // Ctrl+C goes on to the browser, whose copy event copies the lines.
    bool tapeKey(ui::Key key, ui::Modifiers mods, bool onList) {
        if (onList && selection_.move(key, mods, tape_.lines())) {
            showCurrent_ = true;
            return true;
        }
        const std::optional<ui::Command> command = ui::tapeKeyCommand(key, mods, onList);
        if (!command || *command == ui::Command::tapeCopy) {
            return false;
        }
        runTape(*command);
        return true;
    }
    // The correction field closed (`how`, CorrectionEnd) holding `text`:
    // the row it was over is current again, after an error box too.
    void correctionEnded(int how, const std::u16string& text) {
        tape_.endCorrection(static_cast<ui::CorrectionEnd>(how), text,
                            [this](std::size_t line) { selectLine(line); });
    }
    // CSV に書き出す…: the file, written where the page picks it up as a
    // download named as the desktop offers it.
    void exportTape() {
        const std::string path = "/tmp/" + std::string(ui::TapeWindowModel::csvFileName);
        tape_.writeCsv(path);
        page_download(path.c_str(), std::string(ui::TapeWindowModel::csvFileName).c_str());
    }
    // ファイルに保存: the tape as the panel shows it, in the kept tape's
    // file format, as a download.
    void saveTapeFile() {
        const std::string path = "/tmp/" + std::string(ui::texts::tapeFileName);
        const TapeList& list = tape_.list();
        const std::vector<TapeRecord> records(list.records().begin(), list.records().end());
        if (replaceFile(path, tapeFileText(records, list.lead())) != FileFault::none) {
            throw Error(fromUtf8(ui::texts::tapeFileNotWritten));
        }
        page_download(path.c_str(), std::string(ui::texts::tapeFileName).c_str());
    }
    // ファイルを開く…: the file the page put at `path` (none: the page
    // refused it by its size) becomes the tape, or is refused unchanged.
    void openTapeFile(const char* path) {
        FileBytes file;
        file.fault = FileFault::tooLarge;
        if (path != nullptr && *path != 0) {
            file = readRegularFile(path, TapeStore::maxFileBytes);
            removeFile(path);
        }
        if (file.fault != FileFault::none || !tape_.keeper().replaceWith(file.bytes)) {
            throw Error(fromUtf8(ui::texts::tapeNotATapeFile));
        }
    }
    // 結果の計算…: the dialog over the result, with the rounding last chosen.
    void showScale() override {
        scale_.emplace(settings());
        for (const ui::ScaleFieldText& field : ui::scaleFields) {
            page_scaleField(text(field.name).c_str(), text(field.label).c_str(),
                            text(field.note).c_str(), toUtf8(scale_->text(field.field)).c_str());
        }
        std::string modes;
        for (const ScaleRounding mode : ui::ScaleDialogModel::modes) {
            modes += (modes.empty() ? "" : "\n") + toUtf8(scaleRoundingName(mode));
        }
        page_showScale(text(ui::texts::scaleTitle).c_str(),
                       text(ui::texts::scaleRoundingLabel).c_str(), modes.c_str(),
                       scale_->modeIndex(), text(ui::texts::dialogOk).c_str(),
                       text(ui::texts::dialogCancel).c_str());
        showScaleLine();
    }
    // The user changed the field at `index` (scaleFields') to `t`, or with
    // index -1 chose the mode at `mode`.
    void scaleChanged(int index, std::u16string t, int mode) {
        if (!scale_) {
            return;
        }
        if (index >= 0 && index < static_cast<int>(ui::scaleFields.size())) {
            scale_->text(ui::scaleFields[static_cast<std::size_t>(index)].field) = std::move(t);
        } else {
            scale_->setModeIndex(mode);
        }
        showScaleLine();
    }
    // OK: a refusal shows the error box and leaves the dialog open.
    void scaleAccepted() {
        if (scale_) {
            const ui::ScaleDialogModel dialog = *scale_;
            dialog.accept(settings(), [this] {
                scale_.reset();
                page_closeScale();
            });
        }
    }
    void scaleClosed() { scale_.reset(); }
    void showKeyList() override {
        for (const ui::KeyListLine& line : ui::keyListLines()) {
            page_listLine(line.keys.c_str(), text(line.meaning).c_str());
        }
        page_showList(text(ui::texts::keyList).c_str(), "", text(ui::texts::keyColumn).c_str(),
                      text(ui::texts::meaningColumn).c_str(), text(ui::texts::close).c_str());
    }
    void showAbout() override {
        const std::string heading =
            toUtf8(ui::aboutText()) + "\n\n" + text(ui::texts::pageFontNotice);
        page_showList(text(ui::texts::about).c_str(), heading.c_str(), "", "",
                      text(ui::texts::dialogOk).c_str());
    }

    // The menu's items by their numbers (ui::numberedItems).
    void menu() {
        const std::vector<ui::MenuItem> items = ui::menuItems(*this);
        for (const ui::NumberedItem& n : ui::numberedItems(items)) {
            const ui::MenuItem& item = *n.item;
            page_menuItem(n.number, toUtf8(item.text).c_str(), item.shortcut.c_str(), item.enabled,
                          item.checked, n.inSubmenu ? "" : toUtf8(item.tooltip).c_str(),
                          item.separatorAfter, n.inSubmenu);
        }
    }

    // A menu item, by its number.
    void run(int number) { ui::runMenuItem(number, *this); }
    // A shortcut's command.
    void run(ui::Command command) { ui::runCommand(command, *this); }

    void copy() { ui::runCommand(ui::Command::copy, *this); }
    void paste(const std::u16string& t) { ui::pasteText(*this, t); }

private:
    void showSettingsValue(const ui::SettingsFieldText& field) {
        const ui::SettingsDialogModel::Range range = settingsDialog_->range(field.field);
        page_settingsValue(text(field.name).c_str(), settingsDialog_->value(field.field), range.min,
                           range.max);
    }
    void showScaleLine() {
        const ui::ScaleDialogModel::Line line = scale_->liveLine();
        page_scaleLine(toUtf8(line.text).c_str(), line.applicable ? 1 : 0);
    }

    // SettingsWindow: neither can be in a browser.
    void keepAbove(bool) override {}
    void useTapePlace(const WindowPlace&, std::int32_t) override {}
    // TapeWindowHost
    void retryAfter(std::chrono::milliseconds delay) override {
        page_retryAfter(static_cast<int>(delay.count()));
    }

    void selectLine(std::size_t line) {
        selection_.select(line);
        showCurrent_ = true;
    }

    // Rows that came since the panel was last drawn: the newest then
    // scrolled into view where the model says so.
    void rowsAdded(const ui::TapeRowsAdded& added) override {
        showNewest_ = showNewest_ || added.scrollToNewest;
    }

    void drawTape() {
        selection_.fit(tape_.lines());
        const std::optional<std::size_t> current = selection_.selection().current;
        for (std::size_t i = 0; i < tape_.lines(); ++i) {
            const ui::TapeLine line = tape_.line(i);
            page_tapeLine(line.divider, toUtf8(line.time).c_str(), toUtf8(line.key).c_str(),
                          toUtf8(line.resultCell()).c_str(), toUtf8(line.hoursCell()).c_str(),
                          line.corrected ? toUtf8(line.correction).c_str() : "",
                          selection_.isSelected(i), current == i);
            for (const ui::TapeSegment& segment : ui::entrySegments(line)) {
                page_tapeEntryPart(toUtf8(segment.text).c_str(), segment.ink == ui::TapeInk::accent,
                                   segment.bold);
            }
        }
        page_showTape(toUtf8(tape_.statusText()).c_str(), showNewest_, showCurrent_);
        showNewest_ = false;
        showCurrent_ = false;
    }

    // The tape, and the session over the form: the calculator's reader,
    // tape and settings, in the files the page keeps in its storage.
    ui::TapeWindowModel tape_;
    ui::Session session_;
    bool tapeOpen_ = false;
    ui::TapeListSelection selection_;
    bool showNewest_ = false;
    bool showCurrent_ = false;
    ui::Command asked_ = ui::Command::tapeClearAsked;
    std::optional<ui::SettingsDialogModel> settingsDialog_;
    std::optional<ui::ScaleDialogModel> scale_;
};

std::unique_ptr<TWebForm> form;
std::unique_ptr<TWebCommands> commands;

// The application's one handler of failures: the error box.
template <class F> void event(F&& handler) {
    try {
        handler();
        if (commands) {
            commands->afterEvent();
        }
    } catch (...) {
        page_showError(text(ui::texts::appTitle).c_str(),
                       toUtf8(errorBoxText(std::current_exception())).c_str(),
                       text(ui::texts::dialogOk).c_str());
    }
}

} // namespace

} // namespace movrelta

using movrelta::commands;
using movrelta::form;

extern "C" {

// The page has loaded: `query` is its address's query without the "?".
// Until it has run to its end, every other call does nothing.
EMSCRIPTEN_KEEPALIVE void web_start(const char* query) {
    movrelta::event([&] {
        form = std::make_unique<movrelta::TWebForm>(movrelta::ui::queryArguments(query));
        form->create();
        commands = std::make_unique<movrelta::TWebCommands>(*form);
        form->focusSelectedRounding();
    });
}

EMSCRIPTEN_KEEPALIVE void web_click(const char* name) {
    if (!commands) {
        return;
    }
    movrelta::event([&] { form->clicked(name); });
}

// Returns 1 when the page does nothing more with the key, 2 when it opens
// the context menu at the focused control.
EMSCRIPTEN_KEEPALIVE int web_key(int up, unsigned code, unsigned character, int composing,
                                 int shift, int ctrl, int alt, const char* focus) {
    if (!commands) {
        return 0;
    }
    using Done = movrelta::TWebForm::KeyDone;
    Done done = Done::done;
    movrelta::event([&] {
        std::optional<movrelta::ui::Command> command;
        done = form->key(up != 0, code, character, composing != 0, shift != 0, ctrl != 0, alt != 0,
                         focus, command);
        if (command) {
            commands->run(*command);
        }
    });
    return static_cast<int>(done);
}

// The keyboard asks for the context menu with the focus on the form's
// control called `focus` (none: on none of them): it opens at the point
// ui::keyboardMenuPoint gives, in the form's pixels.
EMSCRIPTEN_KEEPALIVE void web_keyboardMenu(const char* focus) {
    const movrelta::ui::Control* control = movrelta::ui::controlNamed(focus);
    const movrelta::ui::Point96 at =
        movrelta::ui::keyboardMenuPoint(control != nullptr ? control->id : movrelta::ui::noControl);
    page_openMenuAt(at.x, at.y);
}

// The context menu is to open: the page's Module.page.menuItem gets its
// items, the calculator's or, with `tape`, the row menu of the tape's list.
EMSCRIPTEN_KEEPALIVE void web_menu(int tape) {
    if (!commands) {
        return;
    }
    movrelta::event([&] { tape != 0 ? commands->tapeMenu() : commands->menu(); });
}

EMSCRIPTEN_KEEPALIVE void web_command(int id) {
    if (!commands) {
        return;
    }
    movrelta::event([&] { commands->run(id); });
}

// The browser's copy event, `focus` the focused control's name; 1 when the
// page copied (through Module.page.copyText), 0 when the control copies.
EMSCRIPTEN_KEEPALIVE int web_copy(const char* focus) {
    if (!commands || movrelta::TWebForm::keepsClipboard(focus)) {
        return 0;
    }
    movrelta::event([&] { commands->copy(); });
    return 1;
}

// The browser's paste event with the clipboard's text; as web_copy.
EMSCRIPTEN_KEEPALIVE int web_paste(const char* text, const char* focus) {
    if (!commands || movrelta::TWebForm::keepsClipboard(focus)) {
        return 0;
    }
    movrelta::event([&] { commands->paste(movrelta::fromUtf8(text)); });
    return 1;
}

// The browser did not give the menu's paste the clipboard.
EMSCRIPTEN_KEEPALIVE void web_pasteRefused() {
    movrelta::event(
        [] { throw movrelta::Error(movrelta::fromUtf8(movrelta::ui::texts::pasteByKey)); });
}

// Whether the unit field takes `text` typed into it without a key press
// the page saw (a phone's keyboard, an input method's composition).
EMSCRIPTEN_KEEPALIVE int web_unitTakes(const char* text) {
    return movrelta::ui::unitFieldTakesInput(movrelta::fromUtf8(text)) ? 1 : 0;
}

// 結果の計算…'s field at `index` changed to `text` (index -1: the mode at
// `mode` chosen), its OK and its closing.
EMSCRIPTEN_KEEPALIVE void web_scaleChanged(int index, const char* text, int mode) {
    if (!commands) {
        return;
    }
    movrelta::event([&] { commands->scaleChanged(index, movrelta::fromUtf8(text), mode); });
}

EMSCRIPTEN_KEEPALIVE void web_scaleOk() {
    if (!commands) {
        return;
    }
    movrelta::event([] { commands->scaleAccepted(); });
}

EMSCRIPTEN_KEEPALIVE void web_scaleClosed() {
    if (commands) {
        commands->scaleClosed();
    }
}

// The settings dialog: its field at `index` changed to `value` (the
// field's number, the list's index, a check box's 1 or 0), and its OK.
EMSCRIPTEN_KEEPALIVE void web_settingsValue(int index, int value) {
    if (commands) {
        commands->settingsValue(index, value);
    }
}

EMSCRIPTEN_KEEPALIVE void web_settingsOk() {
    if (!commands) {
        return;
    }
    movrelta::event([] { commands->settingsChosen(); });
}

// The names the page's storage keeps the kept files under, one a line.
EMSCRIPTEN_KEEPALIVE const char* web_keptFiles() {
    static const std::string lines = [] {
        std::string all;
        for (const movrelta::ui::KeptFile& file : movrelta::keptFiles().files()) {
            all += (all.empty() ? "" : "\n") + file.storageKey;
        }
        return all;
    }();
    return lines.c_str();
}

// The page's storage holds the text the page wrote at `path` under `key`
// ("": nothing there), before the start or written by another tab of the
// page since: the kept file is put in place, and what it changes takes
// effect.
EMSCRIPTEN_KEEPALIVE void web_storageHolds(const char* key, const char* path) {
    std::optional<std::string> text;
    if (*path != 0) {
        movrelta::FileBytes file =
            movrelta::readRegularFile(path, movrelta::TapeStore::maxFileBytes);
        movrelta::removeFile(path);
        if (file.fault != movrelta::FileFault::none) {
            return;
        }
        text = std::move(file.bytes);
    }
    const std::optional<std::string> kept = movrelta::keptFiles().putBack(key, text);
    if (kept && commands) {
        movrelta::event([&] { commands->keptElsewhere(*kept); });
    }
}

// The browser refuses the page its storage: said once, under the panel.
EMSCRIPTEN_KEEPALIVE void web_storageRefused() {
    page_notice(std::string(movrelta::ui::texts::storageRefused).c_str());
}

// The tape panel: the retry its keeper asked for, its buttons, its
// closing, and the answer to its clear question.
EMSCRIPTEN_KEEPALIVE void web_tapeRetry() {
    if (commands) {
        movrelta::event([] { commands->retry(); });
    }
}

// `button`: the panel's buttons in their order, then the question's yes,
// then the panel's closing.
EMSCRIPTEN_KEEPALIVE void web_tapeButton(int button) {
    if (!commands) {
        return;
    }
    movrelta::event([&] {
        const auto at = static_cast<std::size_t>(button);
        if (at < movrelta::ui::tapeButtons.size()) {
            commands->runTape(movrelta::ui::tapeButtons[at].command);
        } else if (at == movrelta::ui::tapeButtons.size()) {
            commands->tapeAnswered();
        } else {
            commands->tapeClosed();
        }
    });
}

// ファイルに保存, and ファイルを開く… with the file the page wrote at `path`
// ("": one past the size a tape may have, not read).
EMSCRIPTEN_KEEPALIVE void web_tapeSave() {
    if (commands) {
        movrelta::event([&] { commands->saveTapeFile(); });
    }
}
EMSCRIPTEN_KEEPALIVE int web_tapeFileLimit() {
    return static_cast<int>(movrelta::TapeStore::maxFileBytes);
}
EMSCRIPTEN_KEEPALIVE void web_tapeOpen(const char* path) {
    if (commands) {
        movrelta::event([&] { commands->openTapeFile(path); });
    }
}

// A key in the tape panel, `code` the browser's keyCode, on its list or
// not; 1 when the page does nothing more with it.
EMSCRIPTEN_KEEPALIVE int web_tapeKey(unsigned code, int shift, int ctrl, int alt, int onList) {
    if (!commands) {
        return 0;
    }
    bool done = true;
    movrelta::event([&] {
        done = commands->tapeKey(movrelta::keyOf(code), {shift != 0, ctrl != 0, alt != 0},
                                 onList != 0);
    });
    return done ? 1 : 0;
}

// A click on line `line` of the tape's list, with Ctrl or Shift, of the
// main button or another.
EMSCRIPTEN_KEEPALIVE void web_tapeClick(int line, int ctrl, int shift, int primary) {
    if (commands && line >= 0) {
        movrelta::event([&] {
            commands->tapeClicked(static_cast<std::size_t>(line), ctrl != 0, shift != 0,
                                  primary != 0);
        });
    }
}

// A row command by its number (ui::Command's, as the row menu gave it).
EMSCRIPTEN_KEEPALIVE void web_tapeCommand(int command) {
    if (!commands) {
        return;
    }
    for (const movrelta::ui::MenuCommand& item : movrelta::ui::menuCommands) {
        if (item.surface == movrelta::ui::Surface::tapeRow &&
            static_cast<int>(item.command) == command) {
            movrelta::event([&] { commands->runTape(item.command); });
            return;
        }
    }
}

// The browser's copy event on the tape's list: its selected lines.
EMSCRIPTEN_KEEPALIVE int web_tapeCopy() {
    if (!commands) {
        return 0;
    }
    movrelta::event([] { commands->runTape(movrelta::ui::Command::tapeCopy); });
    return 1;
}

// A key in the correction field, which holds `text`: 1 when it closed the
// field (Enter, Escape), 0 when the key is the field's.
EMSCRIPTEN_KEEPALIVE int web_correctionKey(unsigned code, const char* text) {
    const std::optional<movrelta::ui::CorrectionEnd> how =
        movrelta::ui::correctionKey(movrelta::keyOf(code));
    if (!commands || !how) {
        return 0;
    }
    page_closeCorrection();
    movrelta::event(
        [&] { commands->correctionEnded(static_cast<int>(*how), movrelta::fromUtf8(text)); });
    return 1;
}

// The correction field closed: `how` is CorrectionEnd's number.
EMSCRIPTEN_KEEPALIVE void web_correctionEnd(int how, const char* text) {
    if (commands && how >= 0 && how <= static_cast<int>(movrelta::ui::CorrectionEnd::rescaled)) {
        movrelta::event([&] { commands->correctionEnded(how, movrelta::fromUtf8(text)); });
    }
}

// The page has been drawn for the first time.
EMSCRIPTEN_KEEPALIVE void web_shown() {
    if (commands) {
        movrelta::event([] { commands->shown(); });
    }
}

} // extern "C"
