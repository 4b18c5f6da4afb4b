// The string grid with per-cell settings: alignments, fonts, colours, hints and item lists kept
// for single cells, whole columns and whole rows. What a cell uses is its own setting, else its
// column's, else its row's, else the grid's (Alignment, Font, Color).
//
// Code that rewrites every text of a grid (a code-page converter) walks the texts with
// ForEachHint / ForEachFont / ForEachItems next to the cells themselves.
#pragma once

#include "platform/vcl/Grids.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace vcl {

class TStringAlignGrid : public TStringGrid {
    RTL_DECLARE_CLASS(TStringAlignGrid, TStringGrid)
public:
    explicit TStringAlignGrid(TComponent* owner);
    ~TStringAlignGrid() override;

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment a);

    // Alignments. Reading answers the setting that applies; Reset removes a cell's (column's,
    // row's) own setting. Negative indexes raise EInvalidGridOperation "Grid index out of range".
    TAlignment AlignCell(int col, int row) const;
    void SetAlignCell(int col, int row, TAlignment a);
    void ResetAlignCell(int col, int row);
    TAlignment AlignCol(int col) const;
    void SetAlignCol(int col, TAlignment a);
    void ResetAlignCol(int col);
    TAlignment AlignRow(int row) const;
    void SetAlignRow(int row, TAlignment a);
    void ResetAlignRow(int row);

    // Fonts. The getters make the cell's (column's, row's) own font on first use, as a copy of
    // the font that applied; the font a cell is drawn in is FontOf.
    TFont* CellFont(int col, int row);
    TFont* ColFont(int col);
    TFont* RowFont(int row);
    bool HasCellFont(int col, int row) const { return FCellFonts.count({col, row}) > 0; }
    bool HasColFont(int col) const { return FColFonts.count(col) > 0; }
    bool HasRowFont(int row) const { return FRowFonts.count(row) > 0; }
    void ResetCellFont(int col, int row);
    void ResetColFont(int col);
    void ResetRowFont(int row);
    const TFont* FontOf(int col, int row) const;

    // Colours; the colour that applies (the grid's Color, or FixedColor for fixed cells).
    int ColorCell(int col, int row) const;
    void SetColorCell(int col, int row, int color);
    void SetColorCol(int col, int color);
    void SetColorRow(int row, int color);

    // Hints: empty when none.
    std::string HintCell(int col, int row) const;
    void SetHintCell(int col, int row, const std::string& hint);
    std::string HintCol(int col) const;
    void SetHintCol(int col, const std::string& hint);
    std::string HintRow(int row) const;
    void SetHintRow(int row, const std::string& hint);
    // The hint shown over a cell: its own, its column's, its row's, else the control's Hint.
    std::string HintOf(int col, int row) const;

    // Item lists (the choices of an editor), made on first use.
    TStrings* CellItems(int col, int row);
    TStrings* ColItems(int col);
    TStrings* RowItems(int row);

    // Every hint, font and item list kept (cells, then columns, then rows), for rewriting.
    void ForEachHint(const std::function<void(std::string&)>& fn);
    void ForEachFont(const std::function<void(TFont&)>& fn);
    void ForEachItems(const std::function<void(TStrings&)>& fn);

protected:
    void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override;

private:
    using Key = std::pair<int, int>;
    static void Check(int col, int row);
    template <class T, class K> static const T* Find(const std::map<K, T>& m, const K& k) {
        auto it = m.find(k);
        return it == m.end() ? nullptr : &it->second;
    }
    TAlignment FAlignment = TAlignment::taLeftJustify;
    std::map<Key, TAlignment> FCellAligns;
    std::map<int, TAlignment> FColAligns, FRowAligns;
    std::map<Key, std::unique_ptr<TFont>> FCellFonts;
    std::map<int, std::unique_ptr<TFont>> FColFonts, FRowFonts;
    std::map<Key, int> FCellColors;
    std::map<int, int> FColColors, FRowColors;
    std::map<Key, std::string> FCellHints;
    std::map<int, std::string> FColHints, FRowHints;
    std::map<Key, std::unique_ptr<TStringList>> FCellItems;
    std::map<int, std::unique_ptr<TStringList>> FColItems, FRowItems;
};

} // namespace vcl
