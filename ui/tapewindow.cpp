/*
 * Holds the tape window's behaviour apart from whatever draws it. Commands enter through
 * TapeWindowModel::run, which changes the tape through keeper_ and returns in a TapeNext what the
 * window itself still has to do, such as asking a question or filling the clipboard. Changes to
 * the list come back as watcher calls, passed to view_ first and then reported to host_. A
 * correction spans two calls, with correcting_ holding its line between them. Closing starts with
 * beginClosing, goes on through timed calls of retry, and ends with a last write in the
 * destructor.
 */
#include "ui/tapewindow.h"

#include "calc/tapefile.h"
#include "store/files.h"
#include "store/tapestore.h"
#include "store/tapetext.h"
#include "ui/speech.h"
#include "ui/texts.h"
#include "worktime/errors.h"
#include "worktime/text.h"

#include <algorithm>
#include <utility>

namespace movrelta::ui {

namespace {

std::u16string text(std::string_view utf8) {
    return fromUtf8(utf8);
}

} // namespace

const std::array<TapeButton, 3> tapeButtons{{
    {ui::Command::tapeCopyAll, texts::tapeCopyAll, 96},
    {ui::Command::tapeExportCsv, texts::tapeExport, 112},
    {ui::Command::tapeClear, texts::tapeClear, 72, true},
}};

std::optional<ui::Command> tapeKeyCommand(Key key, Modifiers mods, bool onList) {
    if (mods.alt) {
        return std::nullopt;
    }
    const ui::MenuCommand* entry = ui::commandForKey({mods.ctrl, key}, ui::Surface::tapeRow);
    // Away from the list only entries marked wholeWindow count, so a key meant for a row does
    // nothing there.
    if (entry == nullptr || !(onList || entry->wholeWindow)) {
        return std::nullopt;
    }
    return entry->command;
}

ui::Command tapeActivateCommand() {
    // Asks the key table, so activating a line follows whatever Enter is bound to there; recall is
    // used only if Enter has no entry.
    return tapeKeyCommand(Key::enter, {}, true).value_or(ui::Command::tapeRecall);
}

TapePoint rowMenuPoint(std::optional<TapeRect> row, TapeRect list) {
    const auto centre = [](int left, int top, int right, int bottom) {
        // Adding half the distance to the near edge avoids the overflow that summing both edges
        // could cause.
        return TapePoint{left + (right - left) / 2, top + (bottom - top) / 2};
    };
    const int listRight = list.left + list.width;
    const int listBottom = list.top + list.height;
    if (row) {
        // Cuts the row down to its visible part. A row from 90 to 110 in a list from 0 to 100 is
        // visible from 90 to 100, so the point lies at 95, inside the list.
        const int left = std::max(row->left, list.left);
        const int top = std::max(row->top, list.top);
        const int right = std::min(row->left + row->width, listRight);
        const int bottom = std::min(row->top + row->height, listBottom);
        // Nothing is left when the row is scrolled out of sight; the list's own centre then
        // serves, as it does without a row.
        if (left < right && top < bottom) {
            return centre(left, top, right, bottom);
        }
    }
    return centre(list.left, list.top, listRight, listBottom);
}

void TapeListSelection::click(std::size_t line, bool ctrl, bool shift, bool primary) {
    // Shift wins over Ctrl and leaves the anchor where it is, so repeated clicks turn about one
    // line: with the anchor at 5, a click on 2 selects 2 to 5, and one on 7 then selects 5 to 7.
    // Without an anchor the click is treated as if Shift were up.
    if (shift && anchor_) {
        selection_.selected.clear();
        for (std::size_t i = std::min(*anchor_, line); i <= std::max(*anchor_, line); ++i) {
            selection_.selected.push_back(i);
        }
        selection_.current = line;
    } else if (ctrl) {
        auto& selected = selection_.selected;
        const auto it = std::find(selected.begin(), selected.end(), line);
        if (it != selected.end()) {
            selected.erase(it);
        } else {
            // Lines are appended in click order, so the selection is not sorted; tsv sorts its own
            // copy.
            selected.push_back(line);
        }
        // The line becomes current and the new anchor even when this click has just deselected it.
        selection_.current = line;
        anchor_ = line;
    } else if (primary || !isSelected(line)) {
        // Not reached by a non-primary click on a selected line, so a selection of several lines
        // survives such a click.
        select(line);
    }
}

// Returns true when the key was one of the four it handles, even if the selection ends up where it
// was; false means nothing was touched.
bool TapeListSelection::move(Key key, Modifiers mods, std::size_t lines) {
    if (lines == 0 || mods.alt) {
        return false;
    }
    const std::size_t last = lines - 1;
    // A current line past the end is pulled back to the last one: 9 in a list of 4 lines counts as
    // 3.
    const std::size_t at = std::min(selection_.current.value_or(0), last);
    switch (key) {
    case Key::down:
        select(selection_.current ? std::min(at + 1, last) : 0);
        return true;
    case Key::up:
        select(at > 0 ? at - 1 : 0);
        return true;
    case Key::home:
        select(0);
        return true;
    case Key::end:
        select(last);
        return true;
    default:
        return false;
    }
}

// Reduces the selection to one line, which also becomes the anchor for a later Shift click. With
// nullopt all three are emptied.
void TapeListSelection::select(std::optional<std::size_t> line) {
    selection_.current = line;
    selection_.selected.clear();
    if (line) {
        selection_.selected.push_back(*line);
    }
    anchor_ = line;
}

// Drops whatever points past the end once the list has `lines` lines: with 3 lines, a selection of
// 1, 3 and 4 keeps only 1. Lines that remain are not renumbered, so this alone does not follow
// rows that moved.
void TapeListSelection::fit(std::size_t lines) {
    auto& selected = selection_.selected;
    selected.erase(std::remove_if(selected.begin(), selected.end(),
                                  [lines](std::size_t line) { return line >= lines; }),
                   selected.end());
    if (selection_.current && *selection_.current >= lines) {
        selection_.current.reset();
    }
    if (anchor_ && *anchor_ >= lines) {
        anchor_.reset();
    }
}

bool TapeListSelection::isSelected(std::size_t line) const {
    const auto& selected = selection_.selected;
    return std::find(selected.begin(), selected.end(), line) != selected.end();
}

std::u16string TapeLine::entryCell() const {
    if (divider) {
        return {};
    }
    std::u16string cell = corrected ? std::u16string(tapeCorrectedMark) : u"";
    cell += entry;
    // An empty `rounded` means there is no separate rounded amount to show, so the arrow is left
    // out too.
    if (!rounded.empty()) {
        cell += std::u16string(tapeRoundedArrow) + rounded;
    }
    return cell;
}

std::u16string TapeLine::resultCell() const {
    return divider ? std::u16string() : std::u16string(tapeResultMark) + result;
}

std::u16string TapeLine::hoursCell() const {
    return divider ? std::u16string() : hours + std::u16string(tapeHoursUnit);
}

// The same text as entryCell, cut where the ink changes: joined, the segments must equal that
// cell, so a change to one belongs in the other.
std::vector<TapeSegment> entrySegments(const TapeLine& line) {
    std::vector<TapeSegment> segments;
    if (line.divider) {
        return segments;
    }
    if (line.corrected) {
        segments.push_back({std::u16string(tapeCorrectedMark), TapeInk::accent, false});
    }
    segments.push_back({line.entry, TapeInk::plain, false});
    if (!line.rounded.empty()) {
        segments.push_back(
            {std::u16string(tapeRoundedArrow) + line.rounded, TapeInk::accent, true});
    }
    return segments;
}

TapeColumnWidths tapeColumnWidths(const std::function<int(std::u16string_view)>& measure,
                                  int padding) {
    // Each column is as wide as its widest expected text in the caller's font, plus the padding,
    // so widths do not depend on the rows present.
    const auto width = [&](std::string_view widest) {
        return measure(text(widest)) + padding;
    };
    return {width(texts::tapeWidestTime), width(texts::tapeWidestKey),
            width(texts::tapeWidestEntry), width(texts::tapeWidestResult),
            width(texts::tapeWidestHours)};
}

TapeSize tapeFirstSize(int columnsWidth, int lineHeight) {
    // The margins, the list's frame and its scroll bar across; the
    // margins, the buttons and the status line down.
    return {columnsWidth + 60,
            lineHeight * 7 + 4 * tapeMargin + tapeButtonHeight + tapeStatusHeight + 16};
}

TapeSaveRequest csvSaveRequest() {
    return {text(texts::tapeCsvTitle),
            fromUtf8(TapeWindowModel::csvFileName),
            {{text(texts::tapeCsvFiles) + u" (*.csv)", u"*.csv"},
             {text(texts::tapeAllFiles) + u" (*)", u"*"}},
            u"csv"};
}

std::optional<CorrectionEnd> correctionKey(Key key) {
    switch (key) {
    case Key::enter:
        return CorrectionEnd::enter;
    case Key::escape:
        return CorrectionEnd::escape;
    default:
        // Any other key ends nothing, so the correction goes on.
        return std::nullopt;
    }
}

TapeFieldTexts correctionFieldTexts() {
    return {text(texts::tapeCorrectionName), text(texts::tapeCorrectionHelp)};
}

TapeWindowModel::TapeWindowModel(std::string directory, TapeWindowHost& host)
    : keeper_(std::move(directory)), host_(host) {
    // Rows that wait are written a moment later, never by waiting here.
    keeper_.retryLater = [this] {
        // The delay is asked for when the retry is needed, not when the callback is set. Both
        // callbacks hold `this`, so the destructor has to take them back.
        host_.retryAfter(keeper_.retryDelay());
    };
    keeper_.noticeChanged = [this](const std::string&) {
        host_.statusChanged();
    };
    keeper_.list().setWatcher(this);
}

void TapeWindowModel::inserting(std::size_t first, std::size_t last) {
    // inserted() comes without arguments, so the range is remembered here; inserting must
    // therefore come first.
    insertedFirst_ = first;
    insertedLast_ = last;
    if (view_ != nullptr) {
        view_->inserting(first, last);
    }
}

void TapeWindowModel::inserted() {
    if (view_ != nullptr) {
        // The view finishes its insertion before the host is told, so a host that scrolls to the
        // new row finds it in the view.
        view_->inserted();
    }
    host_.statusChanged();
    host_.rowsAdded(rowsAdded(insertedFirst_, insertedLast_, false));
}

void TapeWindowModel::removingFront(std::size_t count) {
    if (view_ != nullptr) {
        view_->removingFront(count);
    }
}

void TapeWindowModel::removed() {
    if (view_ != nullptr) {
        view_->removed();
    }
    host_.statusChanged();
}

void TapeWindowModel::resetting() {
    if (view_ != nullptr) {
        view_->resetting();
    }
}

void TapeWindowModel::reset() {
    if (view_ != nullptr) {
        view_->reset();
    }
    // No rowsAdded follows a reset, so replacing the whole list neither scrolls nor announces
    // anything.
    host_.statusChanged();
}

// A corrected calculation: what is inserted in its place is no new row.
void TapeWindowModel::replacing(std::size_t first, std::size_t count, std::size_t with) {
    if (view_ != nullptr) {
        view_->replacing(first, count, with);
    }
}

void TapeWindowModel::replaced(std::size_t first, std::size_t count, std::size_t with) {
    if (view_ != nullptr) {
        view_->replaced(first, count, with);
    }
    // Only the status is refreshed: going through rowsAdded could read a corrected last row out as
    // a new one.
    host_.statusChanged();
}

TapeWindowModel::~TapeWindowModel() {
    // The window is going: nothing more is told to it. A last try, without
    // waiting (the grace is beginClosing's, on the window's timer).
    keeper_.retryLater = nullptr;
    keeper_.noticeChanged = nullptr;
    keeper_.list().setWatcher(nullptr);
    // Comes after the callbacks and the watcher are gone, since a write or a notice here could
    // otherwise call a host that is being torn down.
    keeper_.finish(std::chrono::milliseconds(0));
}

void TapeWindowModel::opened() {
    // Loading comes first, so that the scroll asked for below lands on the end of the loaded tape.
    keeper_.ensureLoaded();
    TapeRowsAdded newest;
    newest.scrollToNewest = true;
    host_.rowsAdded(newest);
}

void TapeWindowModel::retry() {
    // One call serves both uses of the timer. Outside closing the keeper arranges its next try
    // itself through retryLater, so there is nothing more to do.
    keeper_.retry();
    if (!closingUntil_) {
        return;
    }
    // The time is checked after the try, so even a timer that fires late gives waiting rows one
    // more chance.
    if (!keeper_.waiting() || std::chrono::steady_clock::now() >= *closingUntil_) {
        // Cleared before the host is told, so another retry, even one made from inside
        // closingOver, does not report the end twice.
        closingUntil_.reset();
        host_.closingOver();
        return;
    }
    // beginClosing took away the keeper's own callback, so the next try has to be arranged here.
    host_.retryAfter(closingPause);
}

// False means that nothing waits and the window can go at once. True means that it must stay, and
// keep calling retry when asked, until closingOver.
bool TapeWindowModel::beginClosing() {
    // From now on the closing's own pace, not the keeper's.
    keeper_.retryLater = nullptr;
    keeper_.retry();
    if (!keeper_.waiting()) {
        return false;
    }
    // A steady clock, so a change of the system time cannot stretch or cut the grace.
    closingUntil_ = std::chrono::steady_clock::now() + closingGrace;
    host_.retryAfter(closingPause);
    return true;
}

TapeLine TapeWindowModel::line(std::size_t line) const {
    return tapeLineAt(list().records(), line);
}

TapeLine tapeLineAt(const std::deque<TapeRecord>& records, std::size_t line) {
    TapeLine shown;
    // A line past the end gives the same untouched TapeLine as a divider does, so callers need no
    // range check of their own.
    if (line >= records.size()) {
        return shown;
    }
    const auto* row = std::get_if<TapeRow>(&records[line]);
    if (row == nullptr) {
        return shown;
    }
    shown.divider = false;
    shown.time = tapeTimeText(records, line);
    shown.key = tapeKeyText(*row);
    // A scaling's row shows its factors and rounding in place of an entry.
    shown.entry = tapeEntryText(*row);
    // Filled only when rounding changed the amount, since entryCell and entrySegments show an
    // arrow whenever this is not empty.
    if (row->rounded != row->entry && !row->scaling) {
        shown.rounded = tapeAmountText(row->rounded, row->dayMinutes);
    }
    shown.result = tapeAmountText(row->result, row->dayMinutes);
    shown.hours = tapeHoursText(*row);
    shown.corrected = row->corrected();
    shown.correction = tapeCorrectionText(*row);
    return shown;
}

bool TapeWindowModel::isRow(std::size_t line) const {
    const auto& records = list().records();
    // The range is checked before the record is read; a divider is in range and still not a row.
    return line < records.size() && std::holds_alternative<TapeRow>(records[line]);
}

std::u16string TapeWindowModel::statusText() const {
    std::u16string status = fromUtf8(std::to_string(list().rows())) + text(texts::tapeRowsUnit);
    if (!keeper_.notice().empty()) {
        status += u"  " + fromUtf8(keeper_.notice());
    }
    return status;
}

ui::CommandContext TapeWindowModel::commandContext(bool onRow) const {
    ui::CommandContext context;
    context.onRow = onRow;
    context.canUndo = keeper_.canUndo();
    return context;
}

std::vector<ui::MenuItem> TapeWindowModel::rowMenu(std::optional<std::size_t> current) const {
    return ui::tapeRowItems(commandContext(current && isRow(*current)));
}

TapeNext TapeWindowModel::run(ui::Command command, const TapeSelection& selection) {
    TapeNext next;
    // A current line that is a divider or past the end becomes nullopt here, so correct, remove
    // and recall then leave the tape alone.
    const std::optional<std::size_t> row =
        selection.current && isRow(*selection.current) ? selection.current : std::nullopt;
    switch (command) {
    case ui::Command::tapeCorrect:
        // A field still open closes unchanged first; the new one opens at
        // the line the command was given, not back where the old one was.
        next.dropCorrection = correcting_.has_value();
        // With the line forgotten, a late endCorrection for the dropped field finds nothing and
        // cannot store its text. It is noted in dropCorrection first, as the reset loses it.
        correcting_.reset();
        if (row) {
            if (std::optional<std::u16string> text = beginCorrection(*row)) {
                next.correction =
                    TapeCorrectionField{*row, std::move(*text), correctionFieldTexts()};
            }
        }
        break;
    case ui::Command::tapeRemove:
        if (row) {
            keeper_.removeRow(*row);
            // Worked out after the removal, because it counts the lines that are left.
            next.select = lineAfterRemoval(*row);
        }
        break;
    case ui::Command::tapeUndo:
        if (keeper_.canUndo()) {
            keeper_.undo();
        }
        break;
    case ui::Command::tapeRecall:
        if (row) {
            keeper_.recall(*row);
        }
        break;
    case ui::Command::tapeCopy:
        // Nothing selected: the clipboard is left as it is.
        if (!selection.selected.empty()) {
            next.clipboard = tsv(selection.selected);
        }
        break;
    case ui::Command::tapeCopyAll:
        next.clipboard = tsvAll();
        break;
    case ui::Command::tapeExportCsv:
        // Only a request: the window asks for the path and can then pass it to writeCsv.
        next.askForCsvFile = true;
        break;
    case ui::Command::tapeClear:
        if (clearNeedsAsking()) {
            // The question carries tapeClearAsked, not tapeClear, so that a yes clears the tape
            // instead of coming back to this question.
            next.question =
                TapeQuestion{text(texts::tapeTitle), clearQuestion(), text(texts::tapeClearYes),
                             text(texts::tapeClearNo), ui::Command::tapeClearAsked};
            break;
        }
        keeper_.clear();
        break;
    case ui::Command::tapeClearAsked:
        keeper_.clear();
        break;
    default:
        // The calculator's commands are its own (ui::runCommand).
        break;
    }
    return next;
}

std::optional<std::size_t> TapeWindowModel::lineAfterRemoval(std::size_t line) const {
    const std::size_t count = lines();
    if (count == 0) {
        return std::nullopt;
    }
    return std::min(line, count - 1);
}

std::string TapeWindowModel::tsv(const std::vector<std::size_t>& lines) const {
    // Copied and sorted so that the text follows the tape: lines clicked as 7, 2 are written as 2,
    // 7.
    std::vector<std::size_t> sorted = lines;
    std::sort(sorted.begin(), sorted.end());
    const auto& all = list().records();
    std::vector<const TapeRecord*> records;
    for (const std::size_t line : sorted) {
        // Lines that no longer exist are skipped, so an outdated selection still copies the rest.
        if (line < all.size()) {
            records.push_back(&all[line]);
        }
    }
    return tapeTsv(records);
}

std::string TapeWindowModel::tsvAll() const {
    std::vector<const TapeRecord*> records;
    for (const TapeRecord& record : list().records()) {
        records.push_back(&record);
    }
    return tapeTsv(records);
}

std::u16string TapeWindowModel::clearQuestion() const {
    return text(texts::tapeClearQuestionBefore) + fromUtf8(std::to_string(list().rows())) +
           text(texts::tapeClearQuestionAfter);
}

TapeRowsAdded TapeWindowModel::rowsAdded(std::size_t first, std::size_t last,
                                         bool replacing) const {
    TapeRowsAdded added;
    // Expects the list to contain the new rows already. With 10 lines now, a row at 9 is new at
    // the end and passes, while rows 0 to 3 were put in front and give neither a scroll nor a
    // sentence.
    if (replacing || last + 1 != lines() || first > last) {
        return added; // the kept tape put before this run's rows, or an undo
    }
    added.scrollToNewest = true;
    // The rows of a pasted list come one by one but are one step: the
    // calculator says its result once, and no row is told on its own.
    if (first == last && !list().inGroup()) {
        added.announcement = spokenNewTapeRow(list().records()[last]);
    }
    return added;
}

std::optional<std::u16string> TapeWindowModel::beginCorrection(std::size_t line) {
    // Cleared even if the line is then refused, so no earlier correction stays pending.
    correcting_.reset();
    if (!isRow(line)) {
        return std::nullopt;
    }
    correcting_ = line;
    // Only the entry itself, without the correction mark or the rounded amount that entryCell
    // adds, so the field opens with text that stands for the entry alone. The parameter hides the
    // method line, hence this->.
    return this->line(line).entry;
}

void TapeWindowModel::endCorrection(CorrectionEnd how, const std::u16string& text,
                                    const std::function<void(std::size_t line)>& backOn) {
    const std::optional<std::size_t> line = correcting_;
    // Forgotten before anything is called, so a second end for the same field, even one made from
    // inside backOn, returns without correcting twice.
    correcting_.reset();
    if (!line) {
        return;
    }
    // The tape can have become shorter while the field was open. backOn runs before the
    // correction, so it has been called even if correct throws.
    if (backOn && *line < lines()) {
        backOn(*line);
    }
    // Any other ending leaves the tape as it was.
    if (how == CorrectionEnd::enter) {
        keeper_.correct(*line, text);
    }
}

void TapeWindowModel::writeCsv(const std::string& path) const {
    const FileFault fault = replaceFile(path, tapeCsvFile(list().records()));
    if (fault != FileFault::none) {
        throw Error(text(texts::tapeCsvNotWritten) + fromUtf8(path) + u" (" +
                    fromUtf8(faultText(fault)) + u")");
    }
}

void TapeWindowModel::saveFile(const std::string& path) const {
    const std::vector<TapeRecord> records(list().records().begin(), list().records().end());
    // The lead is written along with the records. A failed write is thrown as one general message,
    // without the path or reason that writeCsv gives.
    if (replaceFile(path, tapeFileText(records, list().lead())) != FileFault::none) {
        throw Error(text(texts::tapeFileNotWritten));
    }
}

void TapeWindowModel::openFile(const std::string& path) {
    FileBytes file;
    // Stands in for a failed read, so an empty path ends in the same error as an unreadable file,
    // with no file touched.
    file.fault = FileFault::tooLarge;
    if (!path.empty()) {
        file = readRegularFile(path, TapeStore::maxFileBytes);
        // Removed once the read has been tried, whether or not the bytes are accepted below, so
        // `path` must name a file that may be used up, not the user's only copy.
        removeFile(path);
    }
    // After a failed read replaceWith is not called at all, so the present tape stays.
    if (file.fault != FileFault::none || !keeper_.replaceWith(file.bytes)) {
        throw Error(text(texts::tapeNotATapeFile));
    }
}

} // namespace movrelta::ui
