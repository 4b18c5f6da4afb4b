// Edits that carry their own caption label, optionally a lookup button beside them, and the
// data-aware twins of both.
#pragma once

#include "platform/db/DBCtrls.h"
#include "platform/vcl/StdCtrls.h"

namespace components {

using namespace vcl;

class TGSpeedButton;

enum class TLabelPosition : uint8_t { lpAbove, lpBelow, lpLeft, lpRight };
const rtl::TTypeInfo* LabelPositionTypeInfo();

// The caption label and the lookup button of one edit, kept beside it. Shared by the plain
// and the data-aware edits, which derive from different bases.
class TEditParts {
public:
    explicit TEditParts(TCustomEdit& edit) : FEdit(edit) {}
    TLabel* EditLabel = nullptr;
    TGSpeedButton* Button = nullptr;
    TLabelPosition LabelPosition = TLabelPosition::lpLeft;
    int LabelSpacing = 4;
    int ButtonSpacing = 2;
    int GlyphIndex = 8;
    const TNotifyEvent* OnDialog = nullptr; // the button edit's event

    void CreateLabel();
    void CreateButton(const TNotifyEvent& onClick);
    std::string Caption() const;
    void SetCaption(const std::string& s);
    void PlaceLabel();
    void PlaceButton();
    void Follow();        // parent, enabling and visibility of the edit
    void FollowVisible(); // Follow when a part's visibility differs from the edit's
    void Forget(TComponent* component);
    // The button's click: OnDialog, or the lookup request of the edit.
    void ButtonClick();
    // The number goes to the button, and is kept only while there is one.
    void SetGlyphIndex(int n);
    std::string ButtonHint() const;
    void SetButtonHint(const std::string& s);

private:
    TCustomEdit& FEdit;
};

// What the captioned edits add to their base (TEdit or the data edit): the caption label kept
// beside the edit, following its bounds, parent, enabling and visibility.
template <class Base> class TCaptionedEdit : public Base {
public:
    explicit TCaptionedEdit(TComponent* owner) : Base(owner) { FParts.CreateLabel(); }
    TLabel* EditLabel() const { return FParts.EditLabel; }
    std::string Caption() const { return FParts.Caption(); }
    void SetCaption(const std::string& s) { FParts.SetCaption(s); }
    TLabelPosition LabelPosition() const { return FParts.LabelPosition; }
    void SetLabelPosition(TLabelPosition p) {
        FParts.LabelPosition = p;
        FParts.PlaceLabel();
    }
    int LabelSpacing() const { return FParts.LabelSpacing; }
    void SetLabelSpacing(int s) {
        FParts.LabelSpacing = s;
        FParts.PlaceLabel();
    }
    void SetBounds(int left, int top, int width, int height) override {
        Base::SetBounds(left, top, width, height);
        FParts.PlaceLabel();
        FParts.PlaceButton();
    }
    void SetParent(TWinControl* parent) override {
        Base::SetParent(parent);
        FParts.Follow();
    }

protected:
    void Notification(TComponent* component, TOperation operation) override {
        Base::Notification(component, operation);
        if (operation == TOperation::opRemove) FParts.Forget(component);
    }
    void EnabledChanged() override {
        Base::EnabledChanged();
        FParts.Follow();
    }
    void Changed() override {
        Base::Changed();
        FParts.FollowVisible();
    }
    void Loaded() override {
        Base::Loaded();
        FParts.PlaceLabel();
        FParts.PlaceButton();
    }
    TEditParts FParts{*this};
};

// What the button edits add to a captioned edit: the lookup button beside it, and OnDialog
// for its click (the lookup request of the edit when unassigned).
template <class Base> class TButtonEdit : public Base {
public:
    explicit TButtonEdit(TComponent* owner) : Base(owner) {
        this->FParts.OnDialog = &FOnDialog;
        this->FParts.CreateButton(rtl::MethodOf<&TButtonEdit::F2ButtonClick>(this));
        this->FParts.PlaceButton();
    }
    TGSpeedButton* F2Button() const { return this->FParts.Button; }
    int ButtonSpacing() const { return this->FParts.ButtonSpacing; }
    void SetButtonSpacing(int s) {
        this->FParts.ButtonSpacing = s;
        this->FParts.PlaceButton();
    }
    int GlyphIndex() const { return this->FParts.GlyphIndex; }
    void SetGlyphIndex(int n) { this->FParts.SetGlyphIndex(n); }
    std::string ButtonHint() const { return this->FParts.ButtonHint(); }
    void SetButtonHint(const std::string& s) { this->FParts.SetButtonHint(s); }

private:
    void F2ButtonClick(TObject*) { this->FParts.ButtonClick(); }

public:
    // Events (docs/conventions.md).
    const TNotifyEvent& OnDialog() const { return FOnDialog; }
    void SetOnDialog(const TNotifyEvent& handler) { FOnDialog = handler; }

protected:
    TNotifyEvent FOnDialog;
};

class TKtEdit : public TCaptionedEdit<TEdit> {
    RTL_DECLARE_CLASS(TKtEdit, TEdit)
public:
    using TCaptionedEdit::TCaptionedEdit;
};

class TKtBtnEdit : public TButtonEdit<TKtEdit> {
    RTL_DECLARE_CLASS(TKtBtnEdit, TKtEdit)
public:
    using TButtonEdit::TButtonEdit;
};

// The data-aware edit: it shows and edits its field (DataSource, DataField, ReadOnly of the
// platform's data edit). Setting the field at design time takes the field's display label as
// the caption.
class TKtDBEdit : public TCaptionedEdit<db::TDBEdit> {
    RTL_DECLARE_CLASS(TKtDBEdit, db::TDBEdit)
public:
    using TCaptionedEdit::TCaptionedEdit;
    void SetDataField(const std::string& name);
};

class TKtBtnDBEdit : public TButtonEdit<TKtDBEdit> {
    RTL_DECLARE_CLASS(TKtBtnDBEdit, TKtDBEdit)
public:
    using TButtonEdit::TButtonEdit;
};

} // namespace components
