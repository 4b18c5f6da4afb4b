// Data controls: the data-aware edit, and the data-set navigator (a row of buttons that move
// through, edit and post the records of a data source's dataset, each enabled as the dataset's
// state allows).
#pragma once

#include "platform/db/DB.h"

#include "platform/rtl/Sets.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"

#include <memory>
#include <string>

namespace db {

enum class TNavigateBtn : uint8_t {
    nbFirst,
    nbPrior,
    nbNext,
    nbLast,
    nbInsert,
    nbDelete,
    nbEdit,
    nbPost,
    nbCancel,
    nbRefresh
};
using TButtonSet = rtl::TSet<TNavigateBtn>;
inline constexpr int NavigateBtnCount = 10;
const rtl::TTypeInfo* NavigateBtnTypeInfo();
const rtl::TTypeInfo* ButtonSetTypeInfo();

using ENavClick = rtl::TEvent<TObject* /*Sender*/, TNavigateBtn /*Button*/>;

class TDBNavigator;

class TNavDataLink : public TDataLink {
public:
    explicit TNavDataLink(TDBNavigator& navigator) : FNavigator(navigator) {}

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void DataSetChanged() override;
    void RecordChanged(TField* field) override;

private:
    TDBNavigator& FNavigator;
};

// Drawn by itself: the visible buttons side by side over the whole width. Hints holds one line
// per button in button order; an empty or missing line gives the button its English default.
class TDBNavigator : public vcl::TCustomControl {
    RTL_DECLARE_CLASS(TDBNavigator, vcl::TCustomControl)
public:
    explicit TDBNavigator(TComponent* owner);
    ~TDBNavigator() override;

    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(TDataSource* source);
    TButtonSet VisibleButtons() const { return FVisibleButtons; }
    void SetVisibleButtons(TButtonSet v);
    rtl::TStrings* Hints() const { return FHints.get(); }
    void SetHints(rtl::TStrings* v);
    bool ConfirmDelete() const { return FConfirmDelete; }
    void SetConfirmDelete(bool v) { FConfirmDelete = v; }
    bool Flat() const { return FFlat; }
    void SetFlat(bool v);

    // The hint the button shows: its line of Hints, or the default.
    std::string ButtonHint(TNavigateBtn button) const;
    static const char* DefaultHint(TNavigateBtn button);
    // Whether the button can be used now (from the navigator's enabling and the dataset's
    // state, position and editability).
    bool ButtonEnabled(TNavigateBtn button) const;
    // Where a visible button is drawn (empty for a hidden one), and the button at a point.
    vcl::TRect ButtonRect(TNavigateBtn button) const;
    bool ButtonAt(int x, int y, TNavigateBtn& button) const;

    // Does what the button does on the dataset, with BeforeAction first (only with an active
    // source) and OnClick after. Delete asks "Delete record?" first when ConfirmDelete is set.
    // Errors of the dataset (posting in browse state, say) are raised as they are.
    void BtnClick(TNavigateBtn button);

    void Paint() override;
    // A press and release on the same enabled button clicks it.
    void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
    void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;

    ENavClick FOnNavClick;
    ENavClick FBeforeAction;

protected:
    void EnabledChanged() override { Invalidate(); }

private:
    friend class TNavDataLink;
    void HintsChanged(TObject*);
    int VisibleCount() const;
    std::unique_ptr<TNavDataLink> FDataLink;
    std::unique_ptr<rtl::TStringList> FHints;
    TButtonSet FVisibleButtons;
    bool FConfirmDelete = true, FFlat = false;
    int FPressed = -1; // the button held down, -1 when none
};

// An edit bound to one field of a data source's current record. It shows the field's display
// text, and its edit text while it has the focus (a field without an edit format edits in its
// display format, as the VCL's fields do); the first key that changes the text puts the
// dataset into edit state (a field or dataset that cannot be modified refuses the key); what
// was typed goes into the field when the record is posted or the focus leaves. Escape puts the
// field's text back. A text the field refuses raises the field's error on the way out and the
// focus stays, as the VCL's data edits do.
class TDBEdit : public vcl::TCustomEdit {
    RTL_DECLARE_CLASS(TDBEdit, vcl::TCustomEdit)
public:
    explicit TDBEdit(TComponent* owner);
    ~TDBEdit() override;

    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(TDataSource* source);
    const std::string& DataField() const { return FDataLink->FieldName(); }
    void SetDataField(const std::string& name) { FDataLink->SetFieldName(name); }
    TField* Field() const { return FDataLink->Field(); }
    // The link's own read-only flag; the edit itself is writable only while the dataset edits.
    bool ReadOnly() const { return FDataLink->ReadOnly; }
    void SetReadOnly(bool v);

    void KeyDown(uint16_t& key, vcl::TShiftState shift) override;
    void KeyPress(char32_t& key) override;

protected:
    void TextChanged() override;
    void DoEnter() override;
    void DoExit() override;

private:
    void DataChange(TObject*);
    void EditingChange(TObject*);
    void UpdateData(TObject*);
    void ShowField();
    bool AcceptsChar(char32_t key) const;
    bool StartEdit();
    std::unique_ptr<TFieldDataLink> FDataLink;
    bool FShowing = false; // the text is being set from the field
    bool FFocused = false; // entered and not yet left (a refused text keeps the focus)
};

} // namespace db
