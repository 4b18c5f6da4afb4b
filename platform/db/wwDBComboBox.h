// The grid package's data-aware combo box. With MapList on, each line of Items is a shown name,
// a TAB and the stored code ("销售发票\t61"), as the package keeps them in form resources; the
// box shows the name of the field's code and writes the code of the chosen name. A code that
// has no line is shown as it is. Without MapList a line is both name and code.
//
// The grid uses a combo box named by a field's control type as that column's editor.
#pragma once

#include "platform/db/DB.h"
#include "platform/vcl/StdCtrls.h"

#include <memory>
#include <string>

namespace db {

class TwwDBComboBox : public vcl::TCustomComboBox {
    RTL_DECLARE_CLASS(TwwDBComboBox, vcl::TCustomComboBox)
public:
    explicit TwwDBComboBox(TComponent* owner);
    ~TwwDBComboBox() override;

    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(TDataSource* source) { FDataLink->SetDataSource(source); }
    const std::string& DataField() const { return FDataLink->FieldName(); }
    void SetDataField(const std::string& name) { FDataLink->SetFieldName(name); }
    TField* Field() const { return FDataLink->Field(); }
    bool MapList() const { return FMapList; }
    void SetMapList(bool v);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool v) { FReadOnly = v; }
    bool AllowClearKey() const { return FAllowClearKey; }
    void SetAllowClearKey(bool v) { FAllowClearKey = v; }
    bool ShowButton() const { return FShowButton; }
    void SetShowButton(bool v) { FShowButton = v; }
    bool AutoDropDown() const { return FAutoDropDown; }
    void SetAutoDropDown(bool v) { FAutoDropDown = v; }

    // The parts of line index: the shown name and the stored code.
    std::string ItemName(int index) const;
    std::string ItemCode(int index) const;
    // The name of a code (the code itself when no line has it) and the code of a name (the
    // name itself when no line has it). Codes compare exactly, names without regard to case.
    std::string NameOfCode(const std::string& code) const;
    std::string CodeOfName(const std::string& name) const;
    int IndexOfCode(const std::string& code) const;
    int IndexOfName(const std::string& name) const;
    // The code of the selected line; empty without one.
    std::string Value() const;

    // With AllowClearKey, Delete and Backspace clear the value.
    void KeyDown(uint16_t& key, vcl::TShiftState shift) override;

protected:
    // The user chose a line: the field gets its code (refused when read-only or the field
    // cannot be modified; the box then shows the field again).
    void Select() override;
    void Loaded() override;

private:
    void DataChange(TObject*);
    void UpdateData(TObject*);
    void ShowCode(const std::string& code);
    bool FMapList = true;
    bool FReadOnly = false;
    bool FAllowClearKey = false;
    bool FShowButton = true;
    bool FAutoDropDown = false;
    std::unique_ptr<TFieldDataLink> FDataLink;
};

} // namespace db
