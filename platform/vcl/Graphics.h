// Delphi's Graphics unit: the umbrella over its parts for existing includers. New code includes
// only the part it needs: Geometry.h, Colors.h (colours, cursors, character sets),
// GraphicsObjects.h (fonts, brushes, pens), Canvas.h, Bitmaps.h, BitmapResources.h, ImageList.h.
// Geometry, colours and the graphics objects need no Qt.
#pragma once

#include "platform/vcl/BitmapResources.h"
#include "platform/vcl/Bitmaps.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Geometry.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/ImageList.h"
