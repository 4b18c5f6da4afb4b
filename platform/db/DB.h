// Datasets, fields, data sources and data links in the shape of the VCL's DB unit.
//
// A dataset keeps its records in memory (one column per field); TClientDataSet fills it from
// field definitions or from an application-server provider. The state machine, navigation,
// events, bookmarks and Locate follow the VCL: moving to another record posts a pending edit,
// field changes fire OnChange, and data links hear of every change unless controls are
// disabled.
//
// A data-aware control holds a TDataSource* and a TDataLink (or TFieldDataLink) of its own:
//
//   class TMyGridLink : public db::TDataLink {
//       void DataSetChanged() override { grid->Invalidate(); }
//       void DataSetScrolled(int) override { grid->ScrollToCurrent(); }
//   };
//   link.SetDataSource(ds);          // later ds may be freed: the link is told and cleared
//
// Grids read any record without moving the cursor through TField::TextOf / ValueOf(index).
#pragma once

#include "platform/db/DBTypes.h"
#include "platform/db/DataLinks.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/db/RecordStore.h"

