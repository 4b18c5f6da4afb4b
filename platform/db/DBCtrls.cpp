/*
 * Connects two data-aware controls to a data source. TDBNavigator paints its visible buttons side
 * by side. Its TNavDataLink repaints on every dataset notice, so each button's enabled look is
 * worked out again from the dataset at paint time. A left press and a release on the same enabled
 * button run BtnClick, which fires BeforeAction, makes one call on the dataset, then fires
 * OnClick. TDBEdit hears of its field through a TFieldDataLink: the link's callbacks refresh the
 * text and read-only state, typed text marks the link modified, and leaving the edit writes the
 * text back through the link into the field.
 */
#include "platform/db/DBCtrls.h"

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"

#include "platform/rtl/ClassBuilder.h"

#include <algorithm>

namespace db {

using vcl::TColor;
using vcl::TPoint;
using vcl::TRect;

// Built once, on the first call, as a function-local static; the names follow the enum's order.
const rtl::TTypeInfo* NavigateBtnTypeInfo() {
    static const rtl::TTypeInfo* t = rtl::EnumTypeInfo(
        "TNavigateBtn", {"nbFirst", "nbPrior", "nbNext", "nbLast", "nbInsert", "nbDelete", "nbEdit",
                         "nbPost", "nbCancel", "nbRefresh"});
    return t;
}

// The set's type info rests on the enum's info; the VisibleButtons property is registered with it.
const rtl::TTypeInfo* ButtonSetTypeInfo() {
    static const rtl::TTypeInfo* t = rtl::SetTypeInfo("TButtonSet", NavigateBtnTypeInfo());
    return t;
}

namespace {

// Holds every button. It is the default VisibleButtons and the mask that SetVisibleButtons
// applies.
constexpr TButtonSet AllButtons{
    TNavigateBtn::nbFirst,  TNavigateBtn::nbPrior,  TNavigateBtn::nbNext, TNavigateBtn::nbLast,
    TNavigateBtn::nbInsert, TNavigateBtn::nbDelete, TNavigateBtn::nbEdit, TNavigateBtn::nbPost,
    TNavigateBtn::nbCancel, TNavigateBtn::nbRefresh};

// Callers loop from 0 to NavigateBtnCount - 1, so the cast always gives a declared button.
TNavigateBtn Btn(int i) {
    return static_cast<TNavigateBtn>(i);
}

} // namespace

// Each link notice only repaints. Paint asks ButtonEnabled again, so no enabled flags are stored
// that could go stale.
void TNavDataLink::ActiveChanged() {
    FNavigator.Invalidate();
}
void TNavDataLink::EditingChanged() {
    FNavigator.Invalidate();
}
void TNavDataLink::DataSetChanged() {
    FNavigator.Invalidate();
}
void TNavDataLink::RecordChanged(TField*) {
    FNavigator.Invalidate();
}

RTL_BEGIN_CLASS(TDBNavigator, vcl::TCustomControl)
c.Obj("DataSource", &TDBNavigator::DataSource, &TDBNavigator::SetDataSource);
c.Set("VisibleButtons", &TDBNavigator::VisibleButtons, &TDBNavigator::SetVisibleButtons,
      ButtonSetTypeInfo());
c.Obj("Hints", &TDBNavigator::Hints, &TDBNavigator::SetHints);
c.Bool("ConfirmDelete", &TDBNavigator::ConfirmDelete, &TDBNavigator::SetConfirmDelete);
c.Bool("Flat", &TDBNavigator::Flat, &TDBNavigator::SetFlat);
c.Event("OnClick", &TDBNavigator::FOnNavClick, "ENavClick");
c.Event("BeforeAction", &TDBNavigator::FBeforeAction, "ENavClick");
RTL_END_CLASS

TDBNavigator::TDBNavigator(TComponent* owner)
    : vcl::TCustomControl(owner), FDataLink(std::make_unique<TNavDataLink>(*this)),
      FHints(std::make_unique<rtl::TStringList>()), FVisibleButtons(AllButtons) {
    // Any change to the hint list reaches HintsChanged and is passed on as a hint view change.
    FHints->SetOnChange(rtl::MethodOf<&TDBNavigator::HintsChanged>(this));
    // The default bounds are 241 by 25 pixels.
    SetBounds(0, 0, 241, 25);
}

TDBNavigator::~TDBNavigator() {
    // Unhooks the list's change handler, so no change made while the navigator is taken apart
    // calls back into it.
    FHints->SetOnChange({});
    // Detaches from the source, so the source no longer holds this navigator's link.
    FDataLink->SetDataSource(nullptr);
}

void TDBNavigator::SetDataSource(TDataSource* source) {
    FDataLink->SetDataSource(source);
    // Repaints because every button's enabled state depends on the source.
    Invalidate();
}

void TDBNavigator::SetVisibleButtons(TButtonSet v) {
    // The intersection with AllButtons drops bits that name no button. An equal set skips the
    // repaint.
    v = v * AllButtons;
    if (v == FVisibleButtons) return;
    FVisibleButtons = v;
    Invalidate();
}

void TDBNavigator::SetHints(rtl::TStrings* v) {
    // A null list is ignored; otherwise the lines are copied into the navigator's own list.
    if (v) FHints->Assign(*v);
}

void TDBNavigator::HintsChanged(TObject*) {
    ViewChanged(vcl::TViewChange::vcHint);
}

void TDBNavigator::SetFlat(bool v) {
    if (v == FFlat) return;
    FFlat = v;
    Invalidate();
}

const char* TDBNavigator::DefaultHint(TNavigateBtn button) {
    static const char* const hints[NavigateBtnCount] = {
        "First record",  "Prior record", "Next record", "Last record", "Insert record",
        "Delete record", "Edit record",  "Post edit",   "Cancel edit", "Refresh data"};
    // Indexed by the enum value, so the table must keep the enum's order.
    return hints[size_t(button)];
}

std::string TDBNavigator::ButtonHint(TNavigateBtn button) const {
    const int i = int(button);
    // For example, with three lines in Hints, nbLast has index 3, which is not below 3, so it
    // shows "Last record".
    if (i < FHints->Count() && !FHints->Get(i).empty()) return FHints->Get(i);
    return DefaultHint(button);
}

bool TDBNavigator::ButtonEnabled(TNavigateBtn button) const {
    // When the navigator is disabled or the link is inactive, every button is off, and the dataset
    // is never read.
    if (!Enabled() || !FDataLink->Active()) return false;
    const TDataSet* ds = FDataLink->DataSet();
    const bool canModify = ds->CanModify();
    const bool editing = FDataLink->Editing();
    switch (button) {
    case TNavigateBtn::nbFirst:
    case TNavigateBtn::nbPrior:
        return !ds->Bof();
    case TNavigateBtn::nbNext:
    case TNavigateBtn::nbLast:
        return !ds->Eof();
    case TNavigateBtn::nbInsert:
    case TNavigateBtn::nbRefresh:
        return canModify;
    case TNavigateBtn::nbDelete:
        // Delete is off while Bof and Eof hold together.
        return canModify && !(ds->Bof() && ds->Eof());
    case TNavigateBtn::nbEdit:
        return canModify && !editing;
    case TNavigateBtn::nbPost:
    case TNavigateBtn::nbCancel:
        return canModify && editing;
    }
    // Reached only for a value outside the declared buttons.
    return false;
}

int TDBNavigator::VisibleCount() const {
    int n = 0;
    for (int i = 0; i < NavigateBtnCount; ++i)
        n += FVisibleButtons.Contains(Btn(i)) ? 1 : 0;
    return n;
}

TRect TDBNavigator::ButtonRect(TNavigateBtn button) const {
    if (!FVisibleButtons.Contains(button)) return {};
    // Count is at least 1 here because the button itself is visible, so the division below never
    // divides by zero.
    const int count = VisibleCount();
    int slot = 0;
    // The slot is the number of visible buttons before this one. With Width 241 and all ten
    // visible, slots 0 to 8 are 24 pixels wide, and slot 9 spans 216 to 241, which is 25 pixels.
    for (int i = 0; i < int(button); ++i)
        slot += FVisibleButtons.Contains(Btn(i)) ? 1 : 0;
    // The width shared out evenly; the odd pixels go to the first buttons.
    return {slot * Width() / count, 0, (slot + 1) * Width() / count, Height()};
}

// Hidden buttons yield an empty rect from ButtonRect. The first button whose rect holds the point
// wins.
bool TDBNavigator::ButtonAt(int x, int y, TNavigateBtn& button) const {
    for (int i = 0; i < NavigateBtnCount; ++i)
        if (ButtonRect(Btn(i)).Contains({x, y})) {
            button = Btn(i);
            return true;
        }
    return false;
}

void TDBNavigator::BtnClick(TNavigateBtn button) {
    // BeforeAction fires only with a source that is not inactive, and never at design time.
    if (DataSource() && DataSource()->State() != TDataSetState::dsInactive) {
        if (!IsDesigning()) FBeforeAction(this, button);
        // BeforeAction may have taken the source away.
        if (TDataSet* ds = FDataLink->DataSet(); ds && FDataLink->Active()) {
            switch (button) {
            case TNavigateBtn::nbFirst:
                ds->First();
                break;
            case TNavigateBtn::nbPrior:
                ds->Prior();
                break;
            case TNavigateBtn::nbNext:
                ds->Next();
                break;
            case TNavigateBtn::nbLast:
                ds->Last();
                break;
            case TNavigateBtn::nbInsert:
                ds->Insert();
                break;
            case TNavigateBtn::nbDelete:
                // Without ConfirmDelete the record is deleted at once. With it, any dialog answer
                // other than mrCancel deletes.
                if (!FConfirmDelete ||
                    vcl::MessageDlg("Delete record?", vcl::TMsgDlgType::mtConfirmation,
                                    {vcl::TMsgDlgBtn::mbOK, vcl::TMsgDlgBtn::mbCancel}) !=
                        vcl::mrCancel)
                    ds->Delete();
                break;
            case TNavigateBtn::nbEdit:
                ds->Edit();
                break;
            case TNavigateBtn::nbPost:
                ds->Post();
                break;
            case TNavigateBtn::nbCancel:
                ds->Cancel();
                break;
            case TNavigateBtn::nbRefresh:
                // Posts what is pending and shows the records again.
                ds->CheckBrowseMode();
                // Sends a dataset-change notice so that every link, the navigator's included,
                // shows the records again.
                ds->DataEvent(TDataEvent::deDataSetChange);
                break;
            }
        }
    }
    // OnClick fires after the action, and also when there was no active source and nothing was
    // done.
    if (!IsDesigning()) FOnNavClick(this, button);
}

void TDBNavigator::MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) {
    TNavigateBtn b;
    // Only a left press on an enabled button is recorded. FPressed keeps its index so Paint draws
    // it sunken.
    if (button == vcl::TMouseButton::mbLeft && ButtonAt(x, y, b) && ButtonEnabled(b)) {
        FPressed = int(b);
        Invalidate();
    }
    vcl::TCustomControl::MouseDown(button, shift, x, y);
}

void TDBNavigator::MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) {
    // Pressed is copied and cleared before anything else, so the button is drawn raised again
    // whatever the release does.
    const int pressed = FPressed;
    FPressed = -1;
    if (pressed >= 0) Invalidate();
    TNavigateBtn b;
    vcl::TCustomControl::MouseUp(button, shift, x, y);
    // The click needs the release to land on the pressed button, and that button must still be
    // enabled. The base MouseUp has already run by then.
    if (button == vcl::TMouseButton::mbLeft && pressed >= 0 && ButtonAt(x, y, b) &&
        int(b) == pressed && ButtonEnabled(b))
        BtnClick(b);
}

namespace {

// The button's picture, centred in r, in the given colour.
void DrawGlyph(vcl::TCanvas& c, TNavigateBtn b, const TRect& r, TColor color) {
    // The centre of r. Every glyph stays within about six pixels of it.
    const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    c.Pen()->SetColor(color);
    c.Brush()->SetColor(color);
    c.Brush()->SetStyle(vcl::TBrushStyle::bsSolid);
    // Left's tip is at x - 1 and its base at x + 3. Right mirrors it. Bar is a filled block 2
    // pixels wide and 9 tall.
    auto left = [&](int x) { c.Polygon({{x + 3, cy - 4}, {x + 3, cy + 4}, {x - 1, cy}}); };
    auto right = [&](int x) { c.Polygon({{x - 3, cy - 4}, {x - 3, cy + 4}, {x + 1, cy}}); };
    auto bar = [&](int x) { c.FillRect({x, cy - 4, x + 2, cy + 5}); };
    switch (b) {
    case TNavigateBtn::nbFirst:
        bar(cx - 4);
        left(cx);
        break;
    case TNavigateBtn::nbPrior:
        left(cx - 1);
        break;
    case TNavigateBtn::nbNext:
        right(cx + 1);
        break;
    case TNavigateBtn::nbLast:
        right(cx);
        bar(cx + 2);
        break;
    case TNavigateBtn::nbInsert:
        c.FillRect({cx - 4, cy - 1, cx + 5, cy + 1});
        c.FillRect({cx - 1, cy - 4, cx + 1, cy + 5});
        break;
    case TNavigateBtn::nbDelete:
        c.FillRect({cx - 4, cy - 1, cx + 5, cy + 1});
        break;
    case TNavigateBtn::nbEdit:
        c.Polygon({{cx - 4, cy + 3}, {cx + 4, cy + 3}, {cx, cy - 3}});
        break;
    case TNavigateBtn::nbPost:
        // Two passes, one pixel apart, give a check mark two pixels thick. The cross below is
        // thickened the same way, one pixel to the side.
        for (int d = 0; d < 2; ++d)
            c.Polyline({{cx - 4, cy + d}, {cx - 1, cy + 3 + d}, {cx + 5, cy - 3 + d}});
        break;
    case TNavigateBtn::nbCancel:
        for (int d = 0; d < 2; ++d) {
            c.Polyline({{cx - 4 + d, cy - 4}, {cx + 4 + d, cy + 4}});
            c.Polyline({{cx + 4 + d, cy - 4}, {cx - 4 + d, cy + 4}});
        }
        break;
    case TNavigateBtn::nbRefresh:
        // A clear brush leaves the circle hollow; the solid brush is restored for the arrowhead.
        c.Brush()->SetStyle(vcl::TBrushStyle::bsClear);
        c.Ellipse(cx - 4, cy - 4, cx + 5, cy + 5);
        c.Brush()->SetStyle(vcl::TBrushStyle::bsSolid);
        c.Polygon({{cx + 2, cy - 6}, {cx + 2, cy - 1}, {cx + 6, cy - 4}});
        break;
    }
}

} // namespace

void TDBNavigator::Paint() {
    vcl::TCanvas* c = Canvas();
    c->Brush()->SetStyle(vcl::TBrushStyle::bsSolid);
    c->Brush()->SetColor(vcl::clBtnFace);
    // The whole face is filled first, so hidden slots and gaps show as button face.
    c->FillRect({0, 0, Width(), Height()});
    auto line = [&](TColor color, int x1, int y1, int x2, int y2) {
        c->Pen()->SetColor(color);
        c->MoveTo(x1, y1);
        c->LineTo(x2, y2);
    };
    for (int i = 0; i < NavigateBtnCount; ++i) {
        const TRect r = ButtonRect(Btn(i));
        if (r.IsEmpty()) continue;
        const bool down = FPressed == i;
        // Flat buttons get a bevel only while pressed. A pressed bevel swaps the light and dark
        // sides, and its glyph moves one pixel down and right.
        if (!FFlat || down) {
            const TColor light = down ? vcl::clBtnShadow : vcl::clBtnHighlight;
            const TColor dark = down ? vcl::clBtnHighlight : vcl::clBtnShadow;
            line(light, r.Left, r.Bottom - 1, r.Left, r.Top);
            line(light, r.Left, r.Top, r.Right - 1, r.Top);
            line(dark, r.Right - 1, r.Top, r.Right - 1, r.Bottom - 1);
            line(dark, r.Right - 1, r.Bottom - 1, r.Left, r.Bottom - 1);
        }
        TRect glyph = r;
        if (down) vcl::OffsetRect(glyph, 1, 1);
        // A button that is not enabled draws its glyph in the shadow colour.
        DrawGlyph(*c, Btn(i), glyph, ButtonEnabled(Btn(i)) ? vcl::clBlack : vcl::clBtnShadow);
    }
}

// ---------------------------------------------------------------------------------------------
// TDBEdit

RTL_BEGIN_CLASS(TDBEdit, vcl::TCustomEdit)
c.Obj("DataSource", &TDBEdit::DataSource, &TDBEdit::SetDataSource);
c.Str("DataField", &TDBEdit::DataField, &TDBEdit::SetDataField);
c.Bool("ReadOnly", &TDBEdit::ReadOnly, &TDBEdit::SetReadOnly);
RTL_END_CLASS

TDBEdit::TDBEdit(TComponent* owner)
    : vcl::TCustomEdit(owner), FDataLink(std::make_unique<TFieldDataLink>()) {
    // The link uses Control as the Sender of its events, so handlers are called with this edit.
    FDataLink->Control = this;
    FDataLink->SetOnDataChange(rtl::MethodOf<&TDBEdit::DataChange>(this));
    FDataLink->SetOnEditingChange(rtl::MethodOf<&TDBEdit::EditingChange>(this));
    FDataLink->SetOnUpdateData(rtl::MethodOf<&TDBEdit::UpdateData>(this));
    // Opening or closing the dataset reshows the text and works out read-only again, just as a
    // record change does.
    FDataLink->SetOnActiveChange(rtl::MethodOf<&TDBEdit::DataChange>(this));
    // The edit starts read-only; EditingChange lifts this only while the link edits and can
    // modify.
    vcl::TCustomEdit::SetReadOnly(true);
}

TDBEdit::~TDBEdit() {
    FDataLink->SetOnDataChange({});
    FDataLink->SetOnEditingChange({});
    FDataLink->SetOnUpdateData({});
    FDataLink->SetOnActiveChange({});
    FDataLink->SetDataSource(nullptr);
}

void TDBEdit::SetDataSource(TDataSource* source) {
    FDataLink->SetDataSource(source);
}

void TDBEdit::SetReadOnly(bool v) {
    FDataLink->ReadOnly = v;
    // Works out the edit's own read-only state again from the new link flag.
    EditingChange(this);
}

void TDBEdit::ShowField() {
    TField* f = Field();
    std::string text;
    if (f) {
        // String fields are cut at their size in the system code page; the edit says so too.
        if (f->DataType() == TFieldType::ftString && f->Size() > 0) SetMaxLength(f->Size());
        // The edit text is shown only while focused and modifiable; otherwise the display text is
        // shown.
        text = FFocused && FDataLink->CanModify() ? f->EditText() : f->DisplayText();
    }
    // While FShowing is set, TextChanged does not mark the link modified, so only typed text is
    // written back.
    FShowing = true;
    SetText(text);
    FShowing = false;
}

void TDBEdit::DataChange(TObject*) {
    ShowField();
    EditingChange(this);
}

void TDBEdit::EditingChange(TObject*) {
    // For example, a dataset in browse state makes Editing false, so the edit is read-only.
    vcl::TCustomEdit::SetReadOnly(!FDataLink->Editing() || !FDataLink->CanModify());
}

void TDBEdit::UpdateData(TObject*) {
    // The link calls this only when it is modified and has a field. A text the field refuses
    // raises here, and the error travels through UpdateRecord to DoExit.
    if (TField* f = Field()) f->SetText(Text());
}

void TDBEdit::TextChanged() {
    if (!FShowing) FDataLink->Modified();
    vcl::TCustomEdit::TextChanged();
}

bool TDBEdit::AcceptsChar(char32_t key) const {
    TField* f = Field();
    // With no field, or a control character, the key passes, so backspace and clipboard keys are
    // not filtered here.
    if (!f || key < 32) return true;
    switch (f->DataType()) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
        // Only single characters are checked; a text like "1-2" can still be typed and is left for
        // the field to judge.
        return (key >= U'0' && key <= U'9') || key == U'+' || key == U'-';
    case TFieldType::ftFloat:
        return (key >= U'0' && key <= U'9') || key == U'+' || key == U'-' || key == U'.' ||
               key == U',' || key == U'e' || key == U'E';
    default:
        return true;
    }
}

bool TDBEdit::StartEdit() {
    // A read-only field refuses even when its dataset could edit.
    return FDataLink->CanModify() && FDataLink->Edit();
}

void TDBEdit::KeyDown(uint16_t& key, vcl::TShiftState shift) {
    vcl::TCustomEdit::KeyDown(key, shift);
    // Deleting changes the text as typing does.
    if (key == vcl::VK_DELETE && !StartEdit()) key = 0;
}

void TDBEdit::KeyPress(char32_t& key) {
    vcl::TCustomEdit::KeyPress(key);
    // The base handler may already have consumed the key.
    if (key == 0) return;
    if (key == 27) { // Escape: the field's text again
        // Reset clears the modified flag and calls OnDataChange, which reshows the field and drops
        // what was typed.
        FDataLink->Reset();
        SelectAll();
        key = 0;
        return;
    }
    const bool changes = key >= 32 || key == 8 || key == 22 || key == 24; // text, BS, ^V, ^X
    if (!changes) return;
    // AcceptsChar is checked first, so a refused character never puts the dataset into edit state.
    if (!AcceptsChar(key) || !StartEdit()) key = 0;
}

void TDBEdit::DoEnter() {
    // The edit text while the focus is here; coming back after a refused text keeps that text.
    if (!FFocused) {
        FFocused = true;
        ShowField();
    }
    vcl::TCustomEdit::DoEnter();
}

void TDBEdit::DoExit() {
    try {
        // Runs UpdateData, which writes the text into the field only when it was modified.
        FDataLink->UpdateRecord();
    } catch (const std::exception& e) {
        // The text stays for the user to mend, and so does the focus.
        SelectAll();
        vcl::Interaction().ShowException(e);
        // Returning here skips the base DoExit and leaves FFocused set.
        SetFocus();
        return;
    }
    // Cleared before ShowField so that the display text is shown once the focus has left.
    FFocused = false;
    vcl::TCustomEdit::DoExit();
    ShowField();
}

} // namespace db
