/*
 * Routes a control's lookup request to its owner as the WM_KTLOOKUP message. Also finds the
 * display label of the field that a data-aware control is bound to, by reading its DataSource and
 * DataField properties through run-time type information. Both functions check each step and give
 * up quietly on a null or on the wrong type.
 */
#include "components/CompUtils.h"

#include "platform/db/DB.h"
#include "platform/vcl/Controls.h"

#include "platform/rtl/TypInfo.h"

namespace components {

using namespace vcl;

void SendLookupRequest(vcl::TWinControl* edit) {
    if (edit) SendLookupRequest(edit->Owner(), edit);
}

void SendLookupRequest(vcl::TComponent* to, vcl::TWinControl* control) {
    // Perform delivers the message synchronously, with the control pointer as the second
    // parameter.
    if (control && to && to->InheritsFrom(vcl::TWinControl::StaticClassInfo()))
        static_cast<vcl::TWinControl*>(to)->Perform(WM_KTLOOKUP, 0,
                                                    reinterpret_cast<intptr_t>(control));
}

bool DataFieldDisplayLabel(vcl::TControl* control, std::string& label) {
    // Both properties must exist before they are read. On any false return, label is left
    // untouched.
    if (!control || !rtl::GetPropInfo(control, "DataSource") ||
        !rtl::GetPropInfo(control, "DataField"))
        return false;
    rtl::TObject* source = rtl::GetObjectProp(control, "DataSource");
    if (!source || !source->InheritsFrom(db::TDataSource::StaticClassInfo())) return false;
    db::TDataSet* data = static_cast<db::TDataSource*>(source)->DataSet();
    if (!data) return false;
    db::TField* field = data->FindField(rtl::GetStrProp(control, "DataField"));
    if (!field) return false;
    label = field->DisplayLabel();
    return true;
}

} // namespace components
