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

// What the page's script does (web/page.js, the object `Module.page`): a
// method called with its arguments as a JSON array (page() below), a
// control's text and the kept files' texts, and the three that answer.
// clang-format off
EM_JS(void, page_call, (const char* method, const char* list), {
    const page = Module.page;
    page[UTF8ToString(method)].apply(page, JSON.parse(UTF8ToString(list)));
});
EM_JS(char*, page_text, (const char* name), {
    const text = Module.page.text(UTF8ToString(name));
    const size = lengthBytesUTF8(text) + 1;
    const copy = _malloc(size);
    stringToUTF8(text, copy, size);
    return copy;
});
// A control's text, at every key, and the kept files' texts, of any length,
// go over as they are.
EM_JS(void, page_setText, (const char* name, const char* text), {
    Module.page.setText(UTF8ToString(name), UTF8ToString(text));
});
EM_JS(void, page_keepFile, (const char* key, const char* text), {
    Module.page.keepFile(UTF8ToString(key), text ? UTF8ToString(text) : null);
});
EM_JS(int, page_checkedItem, (), { return Module.page.checkedItem(); });
EM_JS(int, page_radioHasFocus, (), { return Module.page.radioHasFocus(); });
// clang-format on

namespace movrelta {

namespace {

std::string text(std::string_view s) {
    return std::string(s);
}

// A call's arguments as a JSON array: texts (UTF-8 or UTF-16), whole
// numbers, yes or no, and lists of them.
class Json {
public:
    Json& operator<<(std::string_view s);
    Json& operator<<(const char* s) { return *this << std::string_view(s); }
    Json& operator<<(const std::string& s) { return *this << std::string_view(s); }
    Json& operator<<(const std::u16string& s) { return *this << std::string_view(toUtf8(s)); }
    Json& operator<<(int n) { return item(std::to_string(n)); }
    Json& operator<<(bool b) { return item(b ? "true" : "false"); }
    Json& operator<<(const Json& list) { return item(list.text()); }
    template <class T> Json& operator<<(const std::vector<T>& list) {
        Json inner;
        for (const T& element : list) {
            inner << element;
        }
        return *this << inner;
    }
    std::string text() const { return "[" + items_ + "]"; }

private:
    Json& item(std::string_view json) {
        next();
        items_ += json;
        return *this;
    }
    void next() { items_ += items_.empty() ? "" : ","; }
    std::string items_;
};

Json& Json::operator<<(std::string_view s) {
    next();
    items_ += '"';
    for (const char c : s) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            items_ += '\\';
            items_ += c;
        } else if (byte < 0x20) {
            items_ += "\\u00";
            items_ += "0123456789abcdef"[byte >> 4];
            items_ += "0123456789abcdef"[byte & 15];
        } else {
            items_ += c;
        }
    }
    items_ += '"';
    return *this;
}

template <class... A> Json json(const A&... args) {
    Json list;
    static_cast<void>((list << ... << args));
    return list;
}

// Module.page.method(args...).
template <class... A> void page(const char* method, const A&... args) {
    page_call(method, json(args...).text().c_str());
}

class PageSpeaker : public ui::Speaker {
public:
    void say(const std::u16string& sentence) override { page("say", sentence); }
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
        page("setTitle", ui::texts::formCaption);
        for (const ui::Control& c : ui::formControls) {
            page("addControl", c.name, static_cast<int>(c.kind), c.rect.left, c.rect.top,
                 c.rect.width, c.rect.height, c.caption, static_cast<int>(c.font), c.tooltip,
                 c.accessibleName);
        }
    }

    // CalcView: the rounding group, which keeps the focus on its selected
    // item.
    void setModeIndex(int index) override {
        page("check", index);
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
            page("focus", control->name);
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
    TWebCommands(const TWebCommands&) = delete;
    TWebCommands& operator=(const TWebCommands&) = delete;

    ui::Session& session() override { return session_; }
    bool canKeepAbove() const override { return false; }
    std::string_view keepAboveRefusal() const override { return ui::texts::keepAboveInBrowser; }
    void setClipboardText(const std::u16string& t) override { page("copyText", t); }
    // The menu's paste asks the browser for the clipboard; its answer comes
    // back as a paste (web_paste), or as pasteRefused.
    void askClipboardText() override { page("readClipboard"); }
    // 設定…: every field of the shared dialog with its value and range;
    // keeping above is refused in a browser.
    void showSettings() override {
        settingsDialog_.emplace(*this);
        std::vector<Json> fields;
        for (const ui::SettingsFieldText& field : ui::settingsFields) {
            const ui::AccessKeyLabel label = ui::accessKeyLabel(field.label);
            fields.push_back(json(field.name, static_cast<int>(field.kind), label.text, label.key,
                                  field.unit, field.accessibleName,
                                  settingsDialog_->tooltip(field.field),
                                  settingsDialog_->enabled(field.field),
                                  field.kind == ui::SettingsFieldKind::list
                                      ? ui::SettingsDialogModel::copyFormTitles()
                                      : std::vector<std::u16string>(),
                                  settingsValue(field)));
        }
        page("showSettings", ui::texts::settingsTitle, ui::texts::dialogOk, ui::texts::dialogCancel,
             fields);
    }
    // The user changed the settings' field at `index` (settingsFields'):
    // the other fields it moved are shown again.
    void settingsValue(int index, int value) {
        if (!settingsDialog_ || index < 0 || index >= static_cast<int>(ui::settingsFields.size())) {
            return;
        }
        for (const ui::SettingsField other : settingsDialog_->setValue(
                 ui::settingsFields[static_cast<std::size_t>(index)].field, value)) {
            const ui::SettingsFieldText& field = ui::settingsField(other);
            page("settingsValue", field.name, settingsValue(field));
        }
    }
    // Another tab kept the file at `path`, which is in place now.
    void keptElsewhere(const std::string& path) { session_.keptFileChanged(path); }
    // テープ: the panel beside the calculator, redrawn after every event
    // while it is open; its buttons give their commands' numbers.
    void showTape() override {
        tapeOpen_ = true;
        std::vector<Json> buttons;
        for (const ui::TapeButton& button : ui::tapeButtons) {
            buttons.push_back(json(static_cast<int>(button.command), button.text));
        }
        page("tapeTexts", ui::texts::tapeTitle, buttons, ui::texts::tapeSaveFile,
             ui::texts::tapeOpenFile, ui::texts::close,
             ui::tapeAccent[0] << 16 | ui::tapeAccent[1] << 8 | ui::tapeAccent[2]);
        tape_.opened();
        drawTape();
    }
    // After every event: the panel shows the tape as it is now, and the
    // page's storage gets what changed in the kept files.
    void afterEvent() {
        if (tapeOpen_) {
            drawTape();
        }
        for (const ui::KeptFileMirror::Change& change : keptFiles().changes()) {
            page_keepFile(change.storageKey.c_str(), change.text ? change.text->c_str() : nullptr);
        }
    }
    // A command of the tape panel on its list's current and selected
    // lines; what follows it is the shared model's word.
    void runTape(ui::Command command) {
        const ui::TapeSelection selection = selection_.selection();
        const ui::TapeNext next = tape_.run(command, selection);
        if (next.dropCorrection) {
            page("closeCorrection");
        }
        if (next.select) {
            selectLine(*next.select);
        }
        if (const std::optional<ui::TapeCorrectionField>& field = next.correction) {
            page("openCorrection", static_cast<int>(field->line), field->text, field->texts.name,
                 field->texts.description);
        }
        if (next.clipboard) {
            page("copyText", *next.clipboard);
        }
        if (next.question) {
            asked_ = next.question->then;
            page("showMessage", "askBox", next.question->title, next.question->text,
                 std::vector<std::u16string>{next.question->yes, next.question->no});
        }
        if (next.askForCsvFile) {
            // CSV に書き出す…: a download named as the desktop offers it.
            const std::string name(ui::TapeWindowModel::csvFileName);
            tape_.writeCsv("/tmp/" + name);
            page("download", "/tmp/" + name, name, "text/csv");
        }
    }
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
    // ファイルを開く…: the file the page put at `path` ("": refused by its
    // size).
    void openTapeFile(const char* path) { tape_.openFile(path); }
    // 結果の計算…: the dialog over the result, with the rounding last chosen.
    void showScale() override {
        scale_.emplace(settings());
        std::vector<Json> fields;
        for (const ui::ScaleFieldText& field : ui::scaleFields) {
            fields.push_back(json(field.name, field.label, field.note, scale_->text(field.field)));
        }
        std::vector<std::u16string> modes;
        for (const ScaleRounding mode : ui::ScaleDialogModel::modes) {
            modes.push_back(scaleRoundingName(mode));
        }
        page("showScale", ui::texts::scaleTitle, fields, ui::texts::scaleRoundingLabel, modes,
             scale_->modeIndex(), ui::texts::dialogOk, ui::texts::dialogCancel);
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
    void showKeyList() override {
        std::vector<Json> table{json(ui::texts::keyColumn, ui::texts::meaningColumn)};
        for (const ui::KeyListLine& line : ui::keyListLines()) {
            table.push_back(json(line.keys, line.meaning));
        }
        page("showMessage", "listBox", ui::texts::keyList, "",
             std::vector<std::string_view>{ui::texts::close}, table);
    }
    void showAbout() override {
        page("showMessage", "listBox", ui::texts::about, ui::aboutText(ui::texts::pageFontNotice),
             std::vector<std::string_view>{ui::texts::dialogOk});
    }
    // The context menu's items: the calculator's by their numbers
    // (ui::numberedItems), or with `tape` the tape list's row menu at its
    // current line by their commands'.
    void menu(bool tape) {
        const auto item = [](int number, const ui::MenuItem& i, bool inSubmenu) {
            page("menuItem", number, i.text, i.shortcut, i.enabled, i.checked,
                 inSubmenu ? std::u16string() : i.tooltip, i.separatorAfter, inSubmenu);
        };
        if (tape) {
            for (const ui::MenuItem& i : tape_.rowMenu(selection_.selection().current)) {
                item(static_cast<int>(i.command), i, false);
            }
            return;
        }
        const std::vector<ui::MenuItem> items = ui::menuItems(*this);
        for (const ui::NumberedItem& n : ui::numberedItems(items)) {
            item(n.number, *n.item, n.inSubmenu);
        }
    }
    // A menu item by its number, or with `tape` a command of the tape
    // panel's (its row menu's, its buttons') by ui::Command's.
    void run(int number, bool tape) {
        if (!tape) {
            ui::runMenuItem(number, *this);
            return;
        }
        for (const ui::MenuCommand& item : ui::menuCommands) {
            if (item.surface == ui::Surface::tapeRow && static_cast<int>(item.command) == number) {
                runTape(item.command);
            }
        }
        for (const ui::TapeButton& button : ui::tapeButtons) {
            if (static_cast<int>(button.command) == number) {
                runTape(button.command);
            }
        }
    }
    // A shortcut's command.
    void run(ui::Command command) { ui::runCommand(command, *this); }
    void paste(const std::u16string& t) { ui::pasteText(*this, t); }

    // What the page tells of itself by name (web_event).
    void pageEvent(std::string_view what) {
        if (what == "shown") {
            // The page has drawn itself: now the kept tape is read.
            session_.shown();
        } else if (what == "retry") {
            tape_.retry();
        } else if (what == "pasteRefused") {
            // The browser did not give the menu's paste the clipboard.
            throw Error(fromUtf8(ui::texts::pasteByKey));
        } else if (what == "settingsOk" && settingsDialog_) {
            // What was changed in the dialog takes effect and is kept.
            const ui::SettingsDialogModel dialog = *settingsDialog_;
            settingsDialog_.reset();
            dialog.accept(settings());
        } else if (what == "scaleOk" && scale_) {
            // A refusal shows the error box and leaves the dialog open.
            const ui::ScaleDialogModel dialog = *scale_;
            dialog.accept(settings(), [this] {
                scale_.reset();
                page("closeScale");
            });
        } else if (what == "scaleClosed") {
            scale_.reset();
        } else if (what == "tapeSave") {
            // ファイルに保存: a download in the kept tape's file format.
            const std::string name(ui::texts::tapeFileName);
            tape_.saveFile("/tmp/" + name);
            page("download", "/tmp/" + name, name, "text/plain");
        } else if (what == "doubleClick") {
            runTape(ui::tapeActivateCommand());
        } else if (what == "tapeAnswered") {
            runTape(asked_);
        } else if (what == "tapeClosed") {
            tapeOpen_ = false;
        }
    }

private:
    // A field's value and its range.
    Json settingsValue(const ui::SettingsFieldText& field) const {
        const ui::SettingsDialogModel::Range range = settingsDialog_->range(field.field);
        return json(settingsDialog_->value(field.field), range.min, range.max);
    }
    void showScaleLine() {
        const ui::ScaleDialogModel::Line line = scale_->liveLine();
        page("scaleLine", line.text, line.applicable);
    }

    // SettingsWindow: neither can be in a browser.
    void keepAbove(bool) override {}
    void useTapePlace(const WindowPlace&, std::int32_t) override {}
    // TapeWindowHost
    void retryAfter(std::chrono::milliseconds delay) override {
        page("retryAfter", static_cast<int>(delay.count()));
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
        // A line at a time: a long tape makes no long text.
        for (std::size_t i = 0; i < tape_.lines(); ++i) {
            const ui::TapeLine line = tape_.line(i);
            std::vector<Json> entry;
            for (const ui::TapeSegment& segment : ui::entrySegments(line)) {
                entry.push_back(
                    json(segment.text, segment.ink == ui::TapeInk::accent, segment.bold));
            }
            page("tapeLine", line.divider, line.time, line.key, entry, line.resultCell(),
                 line.hoursCell(), line.corrected ? line.correction : u"", selection_.isSelected(i),
                 current == i);
        }
        page("showTape", tape_.statusText(), showNewest_, showCurrent_);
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
        page("showMessage", "errorBox", ui::texts::appTitle, errorBoxText(std::current_exception()),
             std::vector<std::string_view>{ui::texts::dialogOk});
    }
}

// An event of the page once it has started (before, nothing happens).
template <class F> void started(F&& handler) {
    if (commands) {
        event(handler);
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
    movrelta::started([&] { form->clicked(name); });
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
    movrelta::page("openMenuAt", at.x, at.y);
}

// The keyboard asks for the tape list's row menu: `row` (0: no line is
// current) with the current line's rectangle, and the list's, in the
// page's pixels; it opens at the point ui::rowMenuPoint gives.
EMSCRIPTEN_KEEPALIVE void web_rowMenu(int row, int rowLeft, int rowTop, int rowWidth,
                                      int rowHeight, int left, int top, int width, int height) {
    using movrelta::ui::TapeRect;
    const movrelta::ui::TapePoint at = movrelta::ui::rowMenuPoint(
        row != 0 ? std::optional(TapeRect{rowLeft, rowTop, rowWidth, rowHeight}) : std::nullopt,
        TapeRect{left, top, width, height});
    movrelta::page("openRowMenuAt", at.x, at.y);
}

// The context menu is to open: the page's Module.page.menuItem gets its
// items, the calculator's or, with `tape`, the row menu of the tape's list;
// and the item chosen, by its number.
EMSCRIPTEN_KEEPALIVE void web_menu(int tape) {
    movrelta::started([&] { commands->menu(tape != 0); });
}
EMSCRIPTEN_KEEPALIVE void web_command(int number, int tape) {
    movrelta::started([&] { commands->run(number, tape != 0); });
}

// What the page tells of itself by name: "shown" (drawn for the first
// time), "retry" (the tape keeper's timer), "pasteRefused" (the browser
// kept the clipboard from the menu's paste), "settingsOk", "scaleOk",
// "scaleClosed", "tapeSave" (ファイルに保存), "doubleClick" (on the tape
// list's current line), "tapeAnswered" (yes to the tape's question),
// "tapeClosed"; and "storageRefused", the browser
// refusing the page its storage, said once, under the panel.
EMSCRIPTEN_KEEPALIVE void web_event(const char* name) {
    const std::string_view what = name;
    if (what == "storageRefused") {
        movrelta::page("notice", movrelta::ui::texts::storageRefused);
    } else {
        movrelta::started([&] { commands->pageEvent(what); });
    }
}

// The browser's copy event, `focus` the focused control's name, or with
// `tape` on the tape's list (its selected lines); 1 when the page copied
// (through Module.page.copyText), 0 when the control copies.
EMSCRIPTEN_KEEPALIVE int web_copy(const char* focus, int tape) {
    if (!commands || (tape == 0 && movrelta::TWebForm::keepsClipboard(focus))) {
        return 0;
    }
    movrelta::event([&] {
        tape != 0 ? commands->runTape(movrelta::ui::Command::tapeCopy)
                  : commands->run(movrelta::ui::Command::copy);
    });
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

// Whether the unit field takes `text` typed into it without a key press
// the page saw (a phone's keyboard, an input method's composition).
EMSCRIPTEN_KEEPALIVE int web_unitTakes(const char* text) {
    return movrelta::ui::unitFieldTakesInput(movrelta::fromUtf8(text)) ? 1 : 0;
}

// 結果の計算…'s field at `index` changed to `text` (index -1: the mode at
// `mode` chosen), its OK and its closing.
EMSCRIPTEN_KEEPALIVE void web_scaleChanged(int index, const char* text, int mode) {
    movrelta::started([&] { commands->scaleChanged(index, movrelta::fromUtf8(text), mode); });
}

// The settings dialog: its field at `index` changed to `value` (the
// field's number, the list's index, a check box's 1 or 0), and its OK.
EMSCRIPTEN_KEEPALIVE void web_settingsValue(int index, int value) {
    if (commands) {
        commands->settingsValue(index, value);
    }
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
    if (const std::optional<std::string> kept = movrelta::keptFiles().putBack(key, text)) {
        movrelta::started([&] { commands->keptElsewhere(*kept); });
    }
}

// ファイルを開く…: the size past which the page refuses a file before it
// reads it, and the file the page wrote at `path` ("": one refused).
EMSCRIPTEN_KEEPALIVE int web_tapeFileLimit() {
    return static_cast<int>(movrelta::TapeStore::maxFileBytes);
}
EMSCRIPTEN_KEEPALIVE void web_tapeOpen(const char* path) {
    movrelta::started([&] { commands->openTapeFile(path); });
}

// A key in the tape panel, `code` the browser's keyCode, on its list or
// not; 1 when the page does nothing more with it, 2 when it asks for the
// list's row menu (Shift+F10, the menu key).
EMSCRIPTEN_KEEPALIVE int web_tapeKey(unsigned code, int shift, int ctrl, int alt, int onList) {
    if (!commands) {
        return 0;
    }
    const movrelta::ui::Modifiers mods{shift != 0, ctrl != 0, alt != 0};
    if (onList != 0 && movrelta::ui::previewKey({movrelta::keyOf(code), mods}).kind ==
                           movrelta::ui::KeyAction::Kind::openMenu) {
        return 2;
    }
    bool done = true;
    movrelta::event([&] {
        done = commands->tapeKey(movrelta::keyOf(code), mods, onList != 0);
    });
    return done ? 1 : 0;
}

// A click on line `line` of the tape's list, with Ctrl or Shift, of the
// main button or another.
EMSCRIPTEN_KEEPALIVE void web_tapeClick(int line, int ctrl, int shift, int primary) {
    if (line >= 0) {
        movrelta::started([&] {
            commands->tapeClicked(static_cast<std::size_t>(line), ctrl != 0, shift != 0,
                                  primary != 0);
        });
    }
}

// A key in the correction field, which holds `text`: 1 when it closed the
// field (Enter, Escape), 0 when the key is the field's.
EMSCRIPTEN_KEEPALIVE int web_correctionKey(unsigned code, const char* text) {
    const std::optional<movrelta::ui::CorrectionEnd> how =
        movrelta::ui::correctionKey(movrelta::keyOf(code));
    if (!commands || !how) {
        return 0;
    }
    movrelta::page("closeCorrection");
    movrelta::event(
        [&] { commands->correctionEnded(static_cast<int>(*how), movrelta::fromUtf8(text)); });
    return 1;
}

// The correction field closed: `how` is CorrectionEnd's number.
EMSCRIPTEN_KEEPALIVE void web_correctionEnd(int how, const char* text) {
    if (how >= 0 && how <= static_cast<int>(movrelta::ui::CorrectionEnd::rescaled)) {
        movrelta::started([&] { commands->correctionEnded(how, movrelta::fromUtf8(text)); });
    }
}

} // extern "C"
