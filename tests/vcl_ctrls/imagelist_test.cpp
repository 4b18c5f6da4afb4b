// Image lists as components of a form file, and the tool bar buttons that paint their images.
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/FormParser.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vcl;

namespace {

// Writes v as two bytes, low byte first, so a value such as 0x0101 becomes 01 01; anything above
// 16 bits is dropped by the uint8_t casts.
void Put16(std::vector<uint8_t>& b, int v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

// Encodes the image with Qt's own BMP writer into memory, so the stream below holds complete BMP
// files, headers included, exactly as a file on disk would.
std::vector<uint8_t> Bmp(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return {bytes.begin(), bytes.end()};
}

// An image list stream as the common controls write it: the header, then the images side by
// side (perRow to a row), then the mask (white where transparent).
std::vector<uint8_t> ImageStream(int count, int cx, int cy, const QImage& images,
                                 const QImage* mask) {
    // The header is built from Put16 values and raw bytes: 2 signature bytes, six 16-bit values,
    // four CLR_NONE bytes, a 16-bit flag and eight 0xFF bytes, 28 bytes in all. The alpha test
    // relies on that length when it cuts a stream back to its header.
    std::vector<uint8_t> b{'I', 'L'};
    for (int v : {0x101, count, count, 4, cx, cy})
        Put16(b, v);
    for (int i = 0; i < 4; ++i)
        b.push_back(0xFF); // CLR_NONE
    // The flag word is 1 when a mask is passed and 0 otherwise, matching whether a second BMP is
    // appended after the images.
    Put16(b, mask ? 0x0001 : 0);
    for (int i = 0; i < 8; ++i)
        b.push_back(0xFF);
    auto image = Bmp(images);
    b.insert(b.end(), image.begin(), image.end());
    // The mask BMP follows the image BMP directly, with nothing between them.
    if (mask) {
        auto m = Bmp(*mask);
        b.insert(b.end(), m.begin(), m.end());
    }
    return b;
}

// Little-endian 32-bit value from two Put16 calls, low half first.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, int(v & 0xFFFF));
    Put16(b, int(v >> 16));
}

// A 32-bit BMP with its alpha bytes, bottom-up, as the common controls write a list without a
// mask.
std::vector<uint8_t> Bmp32(const QImage& image) {
    // The 54-byte offset is the 14-byte file header plus the 40-byte info header; for the 8 × 4
    // image in the alpha test the file size is 54 + 8 × 4 × 4 = 182.
    const int w = image.width(), h = image.height();
    std::vector<uint8_t> b{'B', 'M'};
    Put32(b, uint32_t(54 + w * h * 4));
    Put32(b, 0);
    Put32(b, 54);
    // The height is written positive, which in BMP means rows are stored bottom-up; the pixel loop
    // below therefore starts at row h − 1.
    for (uint32_t v : {40u, uint32_t(w), uint32_t(h)})
        Put32(b, v);
    Put16(b, 1);
    Put16(b, 32);
    // Six zero words for compression, image size, the two resolutions and the two colour counts;
    // zero compression means plain uncompressed pixels.
    for (int i = 0; i < 6; ++i)
        Put32(b, 0);
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            const QRgb c = image.pixel(x, y);
            // Bytes go out in blue, green, red, alpha order, so the alpha of each pixel lands in
            // its fourth byte.
            for (int v : {qBlue(c), qGreen(c), qRed(c), qAlpha(c)})
                b.push_back(uint8_t(v));
        }
    return b;
}

// Upper-case hex, two digits per byte with the high nibble first, so {0x4C, 0x0A} becomes "4C0A";
// this is how the form text carries the Bitmap property between braces.
std::string Hex(const std::vector<uint8_t>& b) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (uint8_t c : b) {
        s += digits[c >> 4];
        s += digits[c & 15];
    }
    return s;
}

// Three 4 × 4 images, two to a row: red, green, blue; the red one's top-left pixel masked.
std::vector<uint8_t> ThreeImages() {
    // Image i lands at column i % 2 and row i / 2 of the 8 × 8 sheet: red at (0,0), green at
    // (4,0), blue at (0,4). The fourth place stays black.
    QImage images(8, 8, QImage::Format_RGB32);
    images.fill(Qt::black);
    const QRgb colors[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    for (int i = 0; i < 3; ++i)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                images.setPixel(i % 2 * 4 + x, i / 2 * 4 + y, colors[i]);
    // White marks a transparent pixel; only (0,0), the red image's top-left corner, is white.
    QImage mask(8, 8, QImage::Format_RGB32);
    mask.fill(Qt::black);
    mask.setPixel(0, 0, qRgb(255, 255, 255));
    // The count is 3 even though the sheet has room for four images.
    return ImageStream(3, 4, 4, images, &mask);
}

// Returns the full ARGB value, alpha included, so a transparent pixel compares equal to 0.
QRgb At(const QImage& image, int x, int y) {
    return image.pixel(x, y);
}

TEST(ImageListForm, PropertiesImagesAndReferencesFromTheFormFile) {
    TForm form(nullptr);
    // The controls name the lists before the file creates them: the reader's fixups resolve.
    ReadFormResource(&form,
                     R"(object F: TForm
  object Bar: TToolBar
    Images = Small
    DisabledImages = Large
  end
  object List: TListView
    LargeImages = Large
    SmallImages = Small
  end
  object Small: TImageList
    Height = 4
    Width = 4
    AllocBy = 8
    DrawingStyle = dsTransparent
    ImageType = itMask
    Bitmap = {)" + Hex(ThreeImages()) +
                         R"(}
  end
  object Large: TImageList
    BkColor = clYellow
    Height = 24
    Width = 24
    Masked = False
  end
end
)",
                     "F.dfm");
    auto* small = static_cast<TImageList*>(form.FindComponent("Small"));
    auto* large = static_cast<TImageList*>(form.FindComponent("Large"));
    ASSERT_TRUE(small && large);
    EXPECT_EQ(small->Width(), 4);
    EXPECT_EQ(small->AllocBy(), 8);
    EXPECT_EQ(small->DrawingStyle(), TDrawingStyle::dsTransparent);
    EXPECT_EQ(small->ImageType(), TImageType::itMask);
    EXPECT_TRUE(small->Masked());
    ASSERT_EQ(small->Count(), 3);
    // Reads 0 because At keeps the alpha: the masked pixel is transparent black.
    EXPECT_EQ(At(small->Picture(0), 0, 0), 0u); // masked
    EXPECT_EQ(At(small->Picture(0), 1, 0), qRgb(255, 0, 0));
    EXPECT_EQ(At(small->Picture(1), 3, 3), qRgb(0, 255, 0));
    // Image 2 sits in the sheet's second row, so its pixel (2,1) comes from sheet pixel (2,5).
    EXPECT_EQ(At(small->Picture(2), 2, 1), qRgb(0, 0, 255)); // from the second row
    // Large has no Bitmap property, so it holds no images even though its size and colour are set.
    EXPECT_EQ(large->Count(), 0);
    EXPECT_EQ(large->Height(), 24);
    EXPECT_EQ(large->BkColor(), clYellow);
    EXPECT_FALSE(large->Masked());

    auto* bar = static_cast<TToolBar*>(form.FindComponent("Bar"));
    auto* list = static_cast<TListView*>(form.FindComponent("List"));
    // The tool bar and list view name lists that the file creates later; these pointers show the
    // references were filled in once loading finished.
    EXPECT_EQ(bar->Images(), small);
    EXPECT_EQ(bar->DisabledImages(), large);
    EXPECT_EQ(list->LargeImages(), large);
    EXPECT_EQ(list->SmallImages(), small);
}

TEST(ImageListForm, DamagedStreamsFailWithTheirPlaceOtherLayoutsAreLeftUnread) {
    // The variants of the good stream are these. cut drops the last 40 bytes, which lie inside the
    // mask BMP. tooMany sets byte 4, the low byte of the first count, to 5, while the 8 × 8 sheet
    // of 4 × 4 images has only four places. other spoils the first signature byte.
    auto good = ThreeImages();
    auto cut = good;
    cut.resize(cut.size() - 40);
    auto tooMany = good;
    tooMany[4] = 5; // five images in a bitmap with room for four
    auto other = good;
    other[0] = 'X';
    struct Case {
        const char* Name;
        std::vector<uint8_t> Data;
        const char* Error; // null: read without images
    };
    const Case cases[] = {
        {"cut short", cut, "mask bitmap is cut short"},
        {"too many images", tooMany, "holds 5 images"},
        {"another layout", other, nullptr},
        {"empty", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TForm form(nullptr);
        const std::string text = "object F: TForm\n  object IL: TImageList\n    Bitmap = {" +
                                 Hex(c.Data) + "}\n  end\nend\n";
        // A stream in another layout, or an empty one, loads without an error and leaves the list
        // with no images.
        if (!c.Error) {
            ReadFormResource(&form, text, "F.dfm");
            EXPECT_EQ(static_cast<TImageList*>(form.FindComponent("IL"))->Count(), 0);
            continue;
        }
        try {
            ReadFormResource(&form, text, "F.dfm");
            ADD_FAILURE() << "no error";
        } catch (const EFormParseError& e) {
            // The message must name the file, the property and the particular problem.
            const std::string what = e.what();
            EXPECT_NE(what.find("F.dfm"), std::string::npos) << what;
            EXPECT_NE(what.find("Bitmap"), std::string::npos) << what;
            EXPECT_NE(what.find(c.Error), std::string::npos) << what;
        }
    }
}

TEST(ImageList, PicturesWithAlphaAreCutAndMasked) {
    // A 10-pixel-wide picture holds two 4-wide images; columns 8 and 9 do not make a third, so
    // they are dropped.
    TImageList list(4, 4);
    QImage picture(10, 4, QImage::Format_ARGB32);
    picture.fill(qRgba(255, 0, 0, 255));
    // Sheet pixel (5,1) is pixel (1,1) of the second image. Its alpha of 100 is below half of 255,
    // so it is masked and reads 0.
    picture.setPixel(5, 1, qRgba(0, 0, 255, 100)); // less than half opaque
    EXPECT_EQ(list.AddPicture(picture), 0);
    ASSERT_EQ(list.Count(), 2); // the partial third image is dropped
    EXPECT_EQ(list.Picture(1).pixel(1, 1), 0u);
    EXPECT_EQ(list.Picture(1).pixel(2, 1), qRgb(255, 0, 0));
    EXPECT_EQ(list.AddPicture(QImage()), -1);
}

TEST(ImageList, AStreamWithoutAMaskKeepsTheAlphaOfA32BitImage) {
    QImage images(8, 4, QImage::Format_ARGB32);
    images.fill(qRgba(0, 0, 255, 255));
    images.setPixel(4, 3, qRgba(0, 0, 0, 0)); // the second image's bottom-left pixel is clear
    // The header comes from ImageStream with a null mask, so its flag is 0. resize(28) cuts off
    // the 1 × 1 BMP, keeping only the header, and the 32-bit BMP is appended in its place.
    std::vector<uint8_t> data = ImageStream(2, 4, 4, QImage(1, 1, QImage::Format_RGB32), nullptr);
    data.resize(28);
    auto bmp = Bmp32(images);
    data.insert(data.end(), bmp.begin(), bmp.end());
    TImageList list;
    EXPECT_TRUE(list.ReadBinaryProperty("Bitmap", data));
    ASSERT_EQ(list.Count(), 2);
    // Sheet pixel (4,3) is pixel (0,3) of image 1. Its zero alpha survives, while the pixel above
    // it and the same pixel of image 0 stay opaque blue.
    EXPECT_EQ(list.Picture(1).pixel(0, 3), 0u);
    EXPECT_EQ(list.Picture(1).pixel(0, 2), qRgb(0, 0, 255));
    EXPECT_EQ(list.Picture(0).pixel(0, 3), qRgb(0, 0, 255));
}

// ---- Tool buttons --------------------------------------------------------------------------

std::unique_ptr<TBitmap> Square(int size, TColor color) {
    // A square bitmap of one solid colour, filled through its canvas brush.
    auto b = std::make_unique<TBitmap>();
    b->SetSize(size, size);
    b->Canvas()->Brush()->SetColor(color);
    b->Canvas()->FillRect(Rect(0, 0, size, size));
    return b;
}

// Compares only the RGB bits, masking the alpha on both sides.
int CountColor(const QImage& image, QRgb color) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF);
    return n;
}

struct ToolImagesTest : ::testing::Test {
    // A flat bar with 25 × 24 buttons and an 18 × 18 list: red at index 0, black at index 1.
    ToolImagesTest() {
        Bar->SetParent(Form);
        Bar->SetFlat(true);
        Bar->SetButtonWidth(25);
        Bar->SetButtonHeight(24);
        Images->SetSize(18, 18);
        Images->Add(Square(18, clRed).get(), nullptr);
        Images->Add(Square(18, clBlack).get(), nullptr);
        Bar->SetImages(Images);
    }
    ~ToolImagesTest() override { delete Form; }
    // The form owns each new button, so deleting the form frees it; the bar is only its parent.
    TToolButton* Button(int imageIndex) {
        auto* b = new TToolButton(Form);
        b->SetParent(Bar);
        b->SetImageIndex(imageIndex);
        return b;
    }
    TForm* Form = new TForm(nullptr);
    TToolBar* Bar = new TToolBar(Form);
    TImageList* Images = new TImageList(Form);
};

TEST_F(ToolImagesTest, ButtonsPaintTheirImageCentredAndGreyedWhenDisabled) {
    auto* plain = Button(0);
    QImage img = plain->PaintImage();
    // Exactly 18 × 18 red pixels: the whole image is drawn, and nothing else on the button is red.
    EXPECT_EQ(CountColor(img, 0xFF0000), 18 * 18);
    // The image is centred on the button: (25 − 18) / 2 = 3 and (24 − 18) / 2 = 3, so (3,3) is its
    // top-left pixel and (2,2) lies just outside it.
    EXPECT_EQ(img.pixel(3, 3) & 0xFFFFFF, 0xFF0000u); // (25 - 18) / 2, (24 - 18) / 2
    EXPECT_NE(img.pixel(2, 2) & 0xFFFFFF, 0xFF0000u);

    auto* off = Button(1);
    off->SetEnabled(false);
    img = off->PaintImage();
    // No black is left: the disabled image is drawn as a grey silhouette instead of its own
    // colours.
    EXPECT_EQ(CountColor(img, 0x000000), 0);
    EXPECT_EQ(img.pixel(3, 3) & 0xFFFFFF, 0x808080u); // the silhouette in the shadow colour

    auto* disabledSet = new TImageList(Form);
    disabledSet->SetSize(18, 18);
    disabledSet->Add(Square(18, clGreen).get(), nullptr);
    disabledSet->Add(Square(18, clBlue).get(), nullptr);
    Bar->SetDisabledImages(disabledSet);
    // Once DisabledImages is set, the disabled button takes index 1 from that list, which is blue,
    // instead of greying its normal image.
    EXPECT_EQ(CountColor(off->PaintImage(), 0x808080), 0);
    EXPECT_EQ(CountColor(off->PaintImage(), 0x0000FF), 18 * 18); // its own disabled picture

    // A drop-down button is wider by its arrow; the image stays over the face.
    auto* drop = Button(0);
    drop->SetStyle(TToolButtonStyle::tbsDropDown);
    EXPECT_EQ(drop->Width(), 25 + TToolBar::DropDownArrowWidth);
    img = drop->PaintImage();
    EXPECT_EQ(img.pixel(3, 3) & 0xFFFFFF, 0xFF0000u);
    // The strip to the right of the 25-pixel face holds more than three black pixels, drawn for
    // the arrow.
    EXPECT_GT(CountColor(img.copy(25, 0, TToolBar::DropDownArrowWidth, 24), 0x000000), 3);

    // Index 7 lies past the list's two images, so no image is painted.
    EXPECT_EQ(CountColor(Button(7)->PaintImage(), 0xFF0000), 0); // no such image
}

TEST_F(ToolImagesTest, AFreedListLeavesNoReferenceAndAFreedBarNoLink) {
    auto* b = Button(0);
    auto* list = new TListView(Form);
    list->SetSmallImages(Images);
    list->SetLargeImages(Images);
    // Freeing the list clears every reference to it, in the bar and in both slots of the list
    // view, and the button then paints no red.
    Images->Free();
    EXPECT_EQ(Bar->Images(), nullptr);
    EXPECT_EQ(list->SmallImages(), nullptr);
    EXPECT_EQ(list->LargeImages(), nullptr);
    EXPECT_EQ(CountColor(b->PaintImage(), 0xFF0000), 0);

    // The other way round: the users go first, the list changes after them.
    TImageList kept(18, 18);
    Bar->SetImages(&kept);
    list->SetSmallImages(&kept);
    struct Counter : TObject {
        int Heard = 0;
        void Changed(TObject*) { ++Heard; }
    } counter;
    TChangeLink link;
    link.OnChange = rtl::MethodOf<&Counter::Changed>(&counter);
    kept.RegisterChanges(&link);
    // Deleting the form frees the bar and the list view before kept. The Add that follows must not
    // reach them, and the registered link hears exactly one change.
    delete Form;
    Form = nullptr;
    kept.Add(Square(18, clRed).get(), nullptr);
    EXPECT_EQ(counter.Heard, 1);
    // After unregistering, Clear notifies nobody and the link's Sender is cleared.
    kept.UnRegisterChanges(&link);
    kept.Clear();
    EXPECT_EQ(counter.Heard, 1);
    EXPECT_EQ(link.Sender(), nullptr);
}

} // namespace
