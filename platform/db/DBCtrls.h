// The data-set navigator: a row of buttons that move through, edit and post the records of a
// data source's dataset, each enabled as the dataset's state allows.
#pragma once

#include "platform/db/DB.h"

#include "platform/rtl/Sets.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"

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

// Makes sure the navigator's class is registered (RegisterDB calls this).
void RegisterDBCtrls();

} // namespace db
