// The selection panel: one condition asked for as a range (begin and end edits), as a list of
// chosen values, or either of the two at the user's choice. It lays its children out itself,
// keeps the range in order when the focus leaves it, forwards its children's events as its
// own and turns a click on a lookup button into the form's lookup request.
#pragma once

#include "components/BtChkBox.h"

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Mask.h"

#include <memory>
#include <string>
#include <vector>

namespace vcl {
class TBitmap;
}

namespace components {

using namespace vcl;

class TF2Button;
class TGSpeedButton;

enum class TSelectStyle : uint8_t { sp_Range, sp_Discrete, sp_UserChoice };
enum class TValueType : uint8_t { vt_String, vt_Number, vt_Date, vt_Time, vt_Float, vt_OtherMask };
enum class TDateType : uint8_t {
    dt_NoneCare,
    dt_YYYYMMDD,
    dt_MMDDYYYY,
    dt_DDMMYYYY,
    dt_YYMMDD,
    dt_YYYMMDD
};
enum class TCheckDuplicate : uint8_t { cd_None, cd_CheckCase, cd_CaseInsensitive };
const rtl::TTypeInfo* SelectStyleTypeInfo();
const rtl::TTypeInfo* ValueTypeTypeInfo();
const rtl::TTypeInfo* DateTypeTypeInfo();
const rtl::TTypeInfo* CheckDuplicateTypeInfo();

using TOpenWinClickEvent = rtl::TEvent<TObject* /*SenderParent*/, TObject* /*Sender*/>;
using TDeleteClickEvent = rtl::TEvent<TObject* /*Sender*/, bool& /*Accept*/>;
using TStyleChangingEvent = rtl::TEvent<TObject* /*Sender*/, TSelectStyle /*NowStyle*/,
                                        TSelectStyle& /*NewStyle*/, bool& /*Accept*/>;
using TStyleChangeEvent =
    rtl::TEvent<TObject* /*Sender*/, TSelectStyle /*OldStyle*/, TSelectStyle /*NewStyle*/>;
using TListViewSelectItemEvent =
    rtl::TEvent<TObject* /*Sender*/, TListItem* /*xItem*/, int /*xIndex*/, bool /*xIsSelect*/>;
using TListViewDataChangeEvent =
    rtl::TEvent<TObject* /*Sender*/, TListItem* /*Item*/, TItemChange /*Change*/>;
using TListViewDataChangingEvent = rtl::TEvent<TObject* /*Sender*/, TListItem* /*Item*/,
                                               TItemChange /*Change*/, bool& /*AllowChange*/>;

// The list of chosen values: rows of texts, columns made as they are needed.
class TOlmListView : public TListView {
    RTL_DECLARE_CLASS(TOlmListView, TListView)
public:
    explicit TOlmListView(TComponent* owner);
    bool ColumnsAutoSize() const { return FColumnsAutoSize; }
    void SetColumnsAutoSize(bool v) { FColumnsAutoSize = v; }
    // Neighbouring rows with the same caption are removed after each added row (see
    // RemoveDuplicates); the panel sets it.
    TCheckDuplicate CheckDuplicate() const { return FCheckDuplicate; }
    void SetCheckDuplicate(TCheckDuplicate v) { FCheckDuplicate = v; }

    // Appends a row: values[0] its caption, the rest its sub-items; adds the columns "Data1",
    // "Data2"… it lacks and pads every row to the same number of sub-items. False for no values
    // or when anything fails.
    bool AddRow(const std::vector<std::string>& values);
    void ClearRows();
    // Each column as wide as "W" times the longest text in it, counted in ANSI bytes.
    void AutoSizeColumns();
    // From the last row to the second: a row with the caption of the row just above goes.
    void RemoveDuplicates();

    // A left press takes the focus first and goes on only when the list then holds it.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    bool FColumnsAutoSize = true;
    TCheckDuplicate FCheckDuplicate = TCheckDuplicate::cd_None;
};

// A masked edit whose change event can be held back while its mask is replaced.
class TOlmMaskEdit : public TMaskEdit {
    RTL_DECLARE_CLASS(TOlmMaskEdit, TMaskEdit)
public:
    using TMaskEdit::TMaskEdit;
    bool NoChangeEvent = false;

protected:
    void TextChanged() override;
};

class TOlmCheckBox : public TBitCheckBox {
    RTL_DECLARE_CLASS(TOlmCheckBox, TBitCheckBox)
public:
    using TBitCheckBox::TBitCheckBox;
};

class TSelectPanel : public TGroupBox {
    RTL_DECLARE_CLASS(TSelectPanel, TGroupBox)
public:
    explicit TSelectPanel(TComponent* owner);
    ~TSelectPanel() override;

    // ---- published ----
    TSelectStyle Style() const { return FStyle; }
    // Asks OnStyleChanging (which may veto or redirect), shows the editors of the new style,
    // swaps the size with OtherWidth/OtherHeight between range and list looks, lays out and
    // tells OnStyleChange.
    void SetStyle(TSelectStyle v);
    bool UserChoice() const { return FUserChoice; }
    // Only in sp_UserChoice; ignored in the other styles.
    void SetUserChoice(bool v);
    const std::string& HintWord() const { return FHintWord; }
    void SetHintWord(const std::string& v);
    TStrings* BeginWords() const { return FBeginWords.get(); }
    void SetBeginWords(TStrings* v) { SetWords(*FBeginWords, v); }
    TStrings* FinalWords() const { return FFinalWords.get(); }
    void SetFinalWords(TStrings* v) { SetWords(*FFinalWords, v); }
    TStrings* ChildHints() const { return FChildHints.get(); }
    void SetChildHints(TStrings* v);
    bool UseVertical() const { return FUseVertical; }
    void SetUseVertical(bool v);
    int OtherWidth() const { return FOtherWidth; }
    void SetOtherWidth(int v) { FOtherWidth = v; }
    int OtherHeight() const { return FOtherHeight; }
    void SetOtherHeight(int v) { FOtherHeight = v; }
    bool CanOpenWin() const { return FCanOpenWin; }
    void SetCanOpenWin(bool v);
    int GlyphIndex() const { return FGlyphIndex; }
    // A glyph that cannot be shown puts glyph 0 on the three buttons and keeps the old number.
    void SetGlyphIndex(int v);
    const std::string& EditMask() const { return FEditMask; }
    void SetEditMask(const std::string& v);
    TValueType ValueType() const { return FValueType; }
    void SetValueType(TValueType v) { FValueType = v; }
    TDateType DateType() const { return FDateType; }
    void SetDateType(TDateType v) { FDateType = v; }
    const std::string& DateSign() const { return FDateSign; }
    void SetDateSign(const std::string& v) { FDateSign = v; }
    bool AutoChangeDateSite() const { return FAutoChangeDateSite; }
    void SetAutoChangeDateSite(bool v) { FAutoChangeDateSite = v; }
    bool UseDiscard() const { return FUseDiscard; }
    void SetUseDiscard(bool v) { FUseDiscard = v; }
    const std::string& Discard() const { return FDiscard; }
    void SetDiscard(const std::string& v) { FDiscard = v; }
    TCheckDuplicate CheckDuplicate() const { return FCheckDuplicate; }
    // Any check also sorts the list (only neighbours are compared); duplicates go at once
    // unless the range editors are active.
    void SetCheckDuplicate(TCheckDuplicate v);
    bool SortListBox() const;
    void SetSortListBox(bool v);
    TListItems* Items() const;
    void SetItems(TListItems* v);
    TListColumns* Columns() const;
    void SetColumns(TListColumns* v);
    // Read: the column captions. Write: one column per line, each sized to its caption.
    TStrings* ColumnCaptions() const;
    void SetColumnCaptions(TStrings* v);
    bool ShowColumnHeader() const;
    void SetShowColumnHeader(bool v);
    bool HideSelection() const;
    void SetHideSelection(bool v);
    bool ColumnsAutoSize() const;
    void SetColumnsAutoSize(bool v);

    // ---- run time ----
    bool IsRangeMode() const;
    const std::string& EmptyMaskText() const { return FEmptyMaskText; }
    int SortColumn() const { return FSortColumn; }
    bool SortAscending() const { return FSortAscending; }
    // Sorts the rows by column (0 the caption, n sub-item n); the same column again turns the
    // order round. What a click on a column header does.
    void SortByColumn(int column);
    void SetFocus() override;
    // The same value on every control inside, however deep.
    void SetEnabled(bool v) override;
    void SetBounds(int left, int top, int width, int height) override;
    void WndProc(TMessage& message) override;
    // Places the children for the current style.
    void Layout();

    TOlmCheckBox* chkChoice = nullptr;
    TPanel* pnlRange = nullptr;
    TLabel* lblBegin = nullptr;
    TOlmMaskEdit* edBegin = nullptr;
    TF2Button* btnBegin = nullptr;
    TLabel* lblFinal = nullptr;
    TOlmMaskEdit* edFinal = nullptr;
    TF2Button* btnFinal = nullptr;
    TPanel* pnlList = nullptr;
    TOlmListView* ListBox = nullptr;
    TF2Button* btnList = nullptr;
    TGSpeedButton* btnDelete = nullptr;
    TGSpeedButton* btnClear = nullptr;

protected:
    // Puts the range in order, then OnExit.
    void DoExit() override;
    void Loaded() override;

private:
    void CreateChildren();
    void WireEvents();
    void SetWords(TStringList& words, TStrings* source);
    void ApplyHints(TObject* = nullptr);
    void UpdateVisibility();
    void SwapSize();
    bool ReadingParent() const;
    int TextHeight(const std::string& text, const TFont* font) const;
    void ResizeCheckBox();
    void PlaceValuePanel(TPanel* active, TPanel* other);
    void ChoiceLook();
    void HorizontalRange();
    void VerticalRange();
    void ListLayout();
    void OrderRange();
    double ReadDate(const std::string& text) const;
    TPoint ToPanel(TControl* child, int x, int y) const;
    TObject* ForwardSender(TObject* sender) const;
    void SetEnabledDeep(TWinControl* parent, bool v);

    // handlers of the children
    void ChoiceClick(TObject* sender);
    void BeginClick(TObject* sender);
    void FinalClick(TObject* sender);
    void ListClick(TObject* sender);
    void DeleteClick(TObject* sender);
    void ClearClick(TObject* sender);
    void Lookup(TWinControl* control);
    void ChildMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void ChildMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void ChildMouseMove(TObject* sender, TShiftState shift, int x, int y);
    void ChildClick(TObject* sender);
    void ChildDblClick(TObject* sender);
    void ChildKeyDown(TObject* sender, uint16_t& key, TShiftState shift);
    void ChildKeyUp(TObject* sender, uint16_t& key, TShiftState shift);
    void ChildKeyPress(TObject* sender, char32_t& key);
    void ChildDragDrop(TObject* sender, TObject* source, int x, int y);
    void ChildDragOver(TObject* sender, TObject* source, int x, int y, TDragState state,
                       bool& accept);
    void ChildEndDrag(TObject* sender, TObject* target, int x, int y);
    void ChildStartDrag(TObject* sender, TDragObject*& dragObject);
    void ChildEndDock(TObject* sender, TObject* target, int x, int y);
    void ChildStartDock(TObject* sender, TDragDockObject*& dragObject);
    void ChildDockDrop(TObject* sender, TDragDockObject* source, int x, int y);
    void ChildDockOver(TObject* sender, TDragDockObject* source, int x, int y, TDragState state,
                       bool& accept);
    void ChildUnDock(TObject* sender, TControl* client, TWinControl* newTarget, bool& allow);
    void ChildGetSiteInfo(TObject* sender, TControl* dockClient, TRect& influenceRect,
                          TPoint mousePos, bool& canDock);
    void ListSelectItem(TObject* sender, TListItem* item, bool selected);
    void ListChange(TObject* sender, TListItem* item, TItemChange change);
    void ListChanging(TObject* sender, TListItem* item, TItemChange change, bool& allow);
    void ListCompare(TObject* sender, TListItem* a, TListItem* b, int data, int& compare);
    void ListColumnClick(TObject* sender, TListColumn* column);

    TSelectStyle FStyle = TSelectStyle::sp_Range;
    bool FUserChoice = true;
    std::string FHintWord = "区间选择";
    std::unique_ptr<TStringList> FBeginWords, FFinalWords, FChildHints;
    mutable std::unique_ptr<TStringList> FColumnCaptions;
    bool FUseVertical = false;
    int FOtherWidth = 200, FOtherHeight = 105;
    bool FCanOpenWin = true;
    int FGlyphIndex = 8;
    std::string FEditMask, FEmptyMaskText;
    TValueType FValueType = TValueType::vt_String;
    TDateType FDateType = TDateType::dt_NoneCare;
    std::string FDateSign = "/";
    bool FAutoChangeDateSite = true, FUseDiscard = false;
    std::string FDiscard;
    TCheckDuplicate FCheckDuplicate = TCheckDuplicate::cd_None;
    int FSortColumn = 0;
    bool FSortAscending = true;
    bool FEnabledState = true;
    bool FCreated = false;
    std::unique_ptr<TBitmap> FMeasure;

public:
    // Events (docs/conventions.md).
    const TOpenWinClickEvent& OnOpenWinClick() const { return FOnOpenWinClick; }
    void SetOnOpenWinClick(const TOpenWinClickEvent& handler) { FOnOpenWinClick = handler; }
    const TNotifyEvent& OnClearClick() const { return FOnClearClick; }
    void SetOnClearClick(const TNotifyEvent& handler) { FOnClearClick = handler; }
    const TDeleteClickEvent& OnDeleteClick() const { return FOnDeleteClick; }
    void SetOnDeleteClick(const TDeleteClickEvent& handler) { FOnDeleteClick = handler; }
    const TNotifyEvent& OnTypeClick() const { return FOnTypeClick; }
    void SetOnTypeClick(const TNotifyEvent& handler) { FOnTypeClick = handler; }
    const TStyleChangingEvent& OnStyleChanging() const { return FOnStyleChanging; }
    void SetOnStyleChanging(const TStyleChangingEvent& handler) { FOnStyleChanging = handler; }
    const TStyleChangeEvent& OnStyleChange() const { return FOnStyleChange; }
    void SetOnStyleChange(const TStyleChangeEvent& handler) { FOnStyleChange = handler; }
    const TListViewSelectItemEvent& OnItemSelect() const { return FOnItemSelect; }
    void SetOnItemSelect(const TListViewSelectItemEvent& handler) { FOnItemSelect = handler; }
    const TListViewDataChangeEvent& OnItemChange() const { return FOnItemChange; }
    void SetOnItemChange(const TListViewDataChangeEvent& handler) { FOnItemChange = handler; }
    const TListViewDataChangingEvent& OnItemChanging() const { return FOnItemChanging; }
    void SetOnItemChanging(const TListViewDataChangingEvent& handler) { FOnItemChanging = handler; }

protected:
    TOpenWinClickEvent FOnOpenWinClick;
    TNotifyEvent FOnClearClick;
    TDeleteClickEvent FOnDeleteClick;
    TNotifyEvent FOnTypeClick;
    TStyleChangingEvent FOnStyleChanging;
    TStyleChangeEvent FOnStyleChange;
    TListViewSelectItemEvent FOnItemSelect;
    TListViewDataChangeEvent FOnItemChange;
    TListViewDataChangingEvent FOnItemChanging;
};

} // namespace components
