// libgsf (through GLib) must come before Qt: Qt defines `signals` as a macro.
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include "grid/xls_writer.h"

#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

// BIFF8 record types.
enum : quint16 {
  kBof = 0x0809,
  kEof = 0x000A,
  kCodepage = 0x0042,
  kWindow1 = 0x003D,
  kDateMode = 0x0022,
  kFont = 0x0031,
  kXf = 0x00E0,
  kStyle = 0x0293,
  kBoundSheet = 0x0085,
  kSst = 0x00FC,
  kContinue = 0x003C,
  kExtSst = 0x00FF,
  kDefColWidth = 0x0055,
  kColInfo = 0x007D,
  kDimensions = 0x0200,
  kRow = 0x0208,
  kLabelSst = 0x00FD,
  kNumber = 0x0203,
  kWindow2 = 0x023E,
};

// Counts the data alone, without the four bytes of type and size that putRecord puts before it.
constexpr int kMaxRecordData = 8224;
constexpr int kMinStreamSize = 4096;   // smaller streams go to the mini-stream
constexpr int kRowsPerBlock = 32;

// Cell XF indexes: 0-14 are the style XFs every workbook carries.
constexpr quint16 kXfGeneral = 15;
// These numbers are positions in the run of XF records that appendXfs writes, so a record added or
// moved there shifts them.
constexpr quint16 kXfText = 16;
constexpr quint16 kXfAmount = 17;
constexpr quint16 kXfHeader = 18;

// Built-in number formats.
constexpr quint16 kFormatGeneral = 0;
constexpr quint16 kFormatThousands = 3;   // #,##0
constexpr quint16 kFormatText = 49;       // @

// Font indexes: there is no font 4, so the fifth record is font 5.
constexpr quint16 kFontNormal = 0;
constexpr quint16 kFontBold = 5;

void put8(QByteArray& out, quint8 value) { out.append(static_cast<char>(value)); }

// Low byte first on any host: 0x0809 goes out as 09 08. put32 and putDouble build on this, so
// their values are little-endian too.
void put16(QByteArray& out, quint16 value) {
  out.append(static_cast<char>(value & 0xFF));
  out.append(static_cast<char>(value >> 8));
}

void put32(QByteArray& out, quint32 value) {
  put16(out, static_cast<quint16>(value & 0xFFFF));
  put16(out, static_cast<quint16>(value >> 16));
}

// The bits are copied with memcpy because reading a double through an integer pointer is undefined
// in C++.
void putDouble(QByteArray& out, double value) {
  quint64 bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  put32(out, static_cast<quint32>(bits & 0xFFFFFFFFu));
  put32(out, static_cast<quint32>(bits >> 32));
}

// Overwrites four bytes already in the buffer, low byte first like put32; pos + 3 must lie inside
// it, and nothing after it moves.
void patch32(QByteArray& out, int pos, quint32 value) {
  for (int i = 0; i < 4; ++i) out[pos + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The size field has 16 bits and is not checked here: a caller whose data can grow, such as
// appendSst, has to keep within kMaxRecordData itself.
void putRecord(QByteArray& stream, quint16 type, const QByteArray& data) {
  put16(stream, type);
  put16(stream, static_cast<quint16>(data.size()));
  stream.append(data);
}

// Text of Latin-1 characters is stored one byte a character.
bool fitsOneByte(const QString& text) {
  // One wider character makes the whole string two-byte; empty text counts as one-byte.
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
}

// Positions and counts are UTF-16 units, so a surrogate pair takes two. Without twoBytes only the
// low byte of each unit is kept, so callers ask fitsOneByte first.
void putChars(QByteArray& out, const QString& text, int from, int count, bool twoBytes) {
  for (int i = from; i < from + count; ++i) {
    if (twoBytes)
      put16(out, text[i].unicode());
    else
      put8(out, static_cast<quint8>(text[i].unicode()));
  }
}

// A string with a one-byte length (font and sheet names).
void putShortString(QByteArray& out, const QString& text) {
  // Cut before the width is chosen: the length byte cannot overflow, and only characters that are
  // really written decide between one and two bytes.
  const QString cut = text.left(255);
  const bool twoBytes = !fitsOneByte(cut);
  put8(out, static_cast<quint8>(cut.size()));
  put8(out, twoBytes ? 1 : 0);
  putChars(out, cut, 0, static_cast<int>(cut.size()), twoBytes);
}

QByteArray bof(quint16 substreamType) {
  QByteArray data;
  put16(data, 0x0600);           // BIFF8
  put16(data, substreamType);    // 0x0005 globals, 0x0010 worksheet
  put16(data, 0x0DBB);           // build
  put16(data, 0x07CC);           // year
  put32(data, 0);                // file history
  put32(data, 0x06);             // lowest version that can read it
  return data;
}

QByteArray window1() {
  QByteArray data;
  put16(data, 0);        // left
  put16(data, 0);        // top
  put16(data, 15000);    // width
  put16(data, 10000);    // height
  put16(data, 0x0038);   // scroll bars and sheet tabs shown
  put16(data, 0);        // active sheet
  put16(data, 0);        // first visible tab
  put16(data, 1);        // selected sheets
  put16(data, 600);      // tab bar width ratio
  return data;
}

QByteArray font(bool bold) {
  QByteArray data;
  put16(data, 220);                  // 11 points, in twentieths
  put16(data, 0);                    // not italic, not struck out
  put16(data, 0x7FFF);               // automatic colour
  put16(data, bold ? 700 : 400);     // weight
  put16(data, 0);                    // no super-/subscript
  put8(data, 0);                     // no underline
  put8(data, 0);                     // family
  put8(data, 0x80);                  // Shift-JIS character set
  put8(data, 0);
  putShortString(data, QString::fromUtf8("ＭＳ Ｐゴシック"));
  return data;
}

// alignment: horizontal in bits 0-2, vertical in bits 4-6.
// usedAttributes: bits 10-15 of the attribute word (number format, font,
// alignment, border, pattern, protection).
QByteArray xf(quint16 fontIndex, quint16 format, bool isStyle, quint8 alignment,
              quint16 usedAttributes) {
  QByteArray data;
  put16(data, fontIndex);
  put16(data, format);
  put16(data, isStyle ? 0xFFF5 : 0x0001);   // locked; style XFs have no parent
  put8(data, alignment);
  put8(data, 0);                            // no rotation
  put16(data, usedAttributes);
  put32(data, 0);                           // no borders
  put32(data, 0);
  put16(data, 0x20C0);                      // automatic pattern colours
  return data;
}

constexpr quint8 kAlignBottom = 0x20;
constexpr quint8 kAlignCentreBottom = 0x22;
constexpr quint16 kUsesFormat = 0x0400;
constexpr quint16 kUsesFont = 0x0800;
constexpr quint16 kUsesAlignment = 0x1000;

// The order of the records fixes their indexes: fifteen style XFs as 0-14, then General, Text,
// Amount and Header as 15-18, the values xfOf hands out. A new look belongs at the end, with its
// own constant.
void appendXfs(QByteArray& stream) {
  putRecord(stream, kXf, xf(kFontNormal, kFormatGeneral, true, kAlignBottom, 0));
  for (int i = 1; i < 15; ++i) {
    // XFs 1 and 2 name font 1, 3 and 4 name font 2, the others font 0. globalsStream writes the
    // same normal font for its first four records, so all of these look alike.
    const quint16 styleFont = (i <= 2) ? 1 : (i <= 4) ? 2 : 0;
    putRecord(stream, kXf, xf(styleFont, kFormatGeneral, true, kAlignBottom, 0xF400));
  }
  putRecord(stream, kXf, xf(kFontNormal, kFormatGeneral, false, kAlignBottom, 0));
  putRecord(stream, kXf, xf(kFontNormal, kFormatText, false, kAlignBottom, kUsesFormat));
  putRecord(stream, kXf, xf(kFontNormal, kFormatThousands, false, kAlignBottom, kUsesFormat));
  putRecord(stream, kXf, xf(kFontBold, kFormatText, false, kAlignCentreBottom,
                            kUsesFormat | kUsesFont | kUsesAlignment));
}

quint16 xfOf(XlsWriter::Style style) {
  switch (style) {
    case XlsWriter::Style::Text: return kXfText;
    case XlsWriter::Style::Amount: return kXfAmount;
    case XlsWriter::Style::Header: return kXfHeader;
    case XlsWriter::Style::General: break;
  }
  return kXfGeneral;
}

// Each row and column passes this test before it is stored, so the later casts to 16 bits lose
// nothing: the largest values are row 65535 and column 255.
bool insideSheet(int row, int col) {
  return row >= 0 && row < XlsWriter::kMaxRows && col >= 0 && col < XlsWriter::kMaxCols;
}

void ensureGsf() {
  // Several threads may build workbooks at once: one runs gsf_init and the others wait until it
  // has returned.
  static std::once_flag once;
  std::call_once(once, [] { gsf_init(); });
}

}  // namespace

XlsWriter::XlsWriter(QString sheetName) : sheetName_(std::move(sheetName)) {}

// A second call for the same column replaces both its width and its hidden flag.
bool XlsWriter::setColumn(int col, double widthChars, bool hidden) {
  if (!insideSheet(0, col)) return false;
  columns_[col] = {widthChars, hidden};
  return true;
}

// The set holds hidden rows only, so showing a row that was never hidden changes nothing.
bool XlsWriter::setRowHidden(int row, bool hidden) {
  if (!insideSheet(row, 0)) return false;
  if (hidden)
    hiddenRows_.insert(row);
  else
    hiddenRows_.erase(row);
  return true;
}

// Equal texts share one entry: writing A, B, A gives the indexes 0, 1, 0. appendSst writes
// strings_ in this order and cells keep the index, so nothing may be removed or reordered, and
// both containers must grow together.
int XlsWriter::sstIndexOf(const QString& text) {
  const auto found = stringIndex_.constFind(text);
  if (found != stringIndex_.constEnd()) return found.value();
  const int index = static_cast<int>(strings_.size());
  strings_.append(text);
  stringIndex_.insert(text, index);
  return index;
}

bool XlsWriter::writeText(int row, int col, const QString& text, Style style) {
  if (!insideSheet(row, col)) return false;
  // The cut comes before the lookup, so two texts that differ only after the limit share an entry.
  // Empty text still makes a cell.
  cells_.push_back({row, col, style, true, 0.0, sstIndexOf(text.left(kMaxTextLength))});
  return true;
}

bool XlsWriter::writeNumber(int row, int col, double value, Style style) {
  // NaN and infinities are refused along with positions outside the sheet. The index -1 is never
  // read, as isText is false.
  if (!insideSheet(row, col) || !std::isfinite(value)) return false;
  cells_.push_back({row, col, style, false, value, -1});
  return true;
}

// The shared string table.  A record holds at most 8,224 bytes; a string
// carries on in a CONTINUE record, which then starts with a new flags byte.
// A string's length and flags are never split, nor a surrogate pair.
// EXTSST records where every dsst-th string starts.
void XlsWriter::appendSst(QByteArray& stream, int textCells) const {
  const int unique = static_cast<int>(strings_.size());
  // Rounding up keeps the buckets at 128 or fewer, so EXTSST stays small: 1,000 strings give 8 a
  // bucket and 125 buckets, 10,000 give 79 and 127. That is at most 2 + 128 * 8 = 1,026 bytes.
  const int perBucket = std::max(8, (unique + 127) / 128);

  QByteArray record;
  quint16 recordType = kSst;
  int recordStart = static_cast<int>(stream.size());
  // Writes the pending record and starts the next, which is a CONTINUE from the first flush on.
  // recordStart must move along, as the bucket offsets are reckoned from it.
  auto flush = [&] {
    putRecord(stream, recordType, record);
    record.clear();
    recordType = kContinue;
    recordStart = static_cast<int>(stream.size());
  };
  QByteArray buckets;
  put32(record, static_cast<quint32>(textCells));
  put32(record, static_cast<quint32>(unique));

  for (int i = 0; i < unique; ++i) {
    const QString& text = strings_[i];
    const bool twoBytes = !fitsOneByte(text);
    const int charSize = twoBytes ? 2 : 1;
    // Room is needed for the length, the flags and at least one character; otherwise the string
    // begins in a new record.
    if (record.size() + 3 + charSize > kMaxRecordData) flush();
    if (i % perBucket == 0) {
      // Two positions of the same string: from the start of the stream, and from the start of its
      // record, header included. The first string stands at 4 + 8 = 12 in the SST record. The
      // flush above must come first, or both would point into the wrong record.
      put32(buckets, static_cast<quint32>(recordStart + 4 + record.size()));
      put16(buckets, static_cast<quint16>(4 + record.size()));
      put16(buckets, 0);
    }
    put16(record, static_cast<quint16>(text.size()));
    put8(record, twoBytes ? 1 : 0);
    int written = 0;
    const int length = static_cast<int>(text.size());
    while (true) {
      // A one-byte string of 32,767 characters that comes first gets 8,224 - 11 = 8,213 of them
      // into the SST record, then 8,223 in each of two CONTINUE records and the last 8,108 in a
      // third.
      int fits = std::min(length - written, static_cast<int>((kMaxRecordData - record.size()) / charSize));
      // Steps back one unit when the cut would fall inside a pair. With room for a single unit
      // this leaves none, and the whole pair opens the next record.
      if (fits > 0 && written + fits < length && text[written + fits - 1].isHighSurrogate()) --fits;
      putChars(record, text, written, fits, twoBytes);
      written += fits;
      if (written >= length) break;
      flush();
      put8(record, twoBytes ? 1 : 0);
    }
  }
  // The last record is still pending here. Without any strings this writes an SST of just the two
  // counts.
  flush();

  QByteArray extSst;
  put16(extSst, static_cast<quint16>(perBucket));
  extSst.append(buckets);
  putRecord(stream, kExtSst, extSst);
}

QByteArray XlsWriter::globalsStream(int textCells, int* sheetOffsetPos) const {
  QByteArray stream;
  putRecord(stream, kBof, bof(0x0005));
  QByteArray codepage;
  put16(codepage, 1200);   // UTF-16
  putRecord(stream, kCodepage, codepage);
  putRecord(stream, kWindow1, window1());
  putRecord(stream, kDateMode, QByteArray(2, '\0'));
  // Four equal fonts take the indexes 0-3; the bold one that follows is the fifth record and
  // therefore kFontBold, 5.
  for (int i = 0; i < 4; ++i) putRecord(stream, kFont, font(false));
  putRecord(stream, kFont, font(true));
  appendXfs(stream);
  QByteArray style;
  put16(style, 0x8000);    // built-in style on XF 0
  put8(style, 0);          // "Normal"
  put8(style, 0xFF);
  putRecord(stream, kStyle, style);

  // The offset is the record's first field, so its place is the stream size before putRecord plus
  // the 4 header bytes. Nothing may be inserted ahead of it afterwards, or workbookStream would
  // patch the wrong bytes.
  QByteArray sheet;
  put32(sheet, 0);         // the sheet's stream offset, patched in later
  *sheetOffsetPos = static_cast<int>(stream.size()) + 4;
  put8(sheet, 0);          // visible
  put8(sheet, 0);          // worksheet
  putShortString(sheet, sheetName_.left(31));
  putRecord(stream, kBoundSheet, sheet);

  appendSst(stream, textCells);
  putRecord(stream, kEof, {});
  return stream;
}

// Cells in row order; a cell written twice keeps its last value.
std::vector<XlsWriter::CellEntry> XlsWriter::sortedCells() const {
  // Sorts a copy, as the method is const and the order of writing must survive for later calls.
  // The sort has to be stable: entries for one cell stay in the order written, so the last of them
  // wins below.
  std::vector<CellEntry> cells = cells_;
  std::stable_sort(cells.begin(), cells.end(), [](const CellEntry& a, const CellEntry& b) {
    return a.row != b.row ? a.row < b.row : a.col < b.col;
  });
  std::vector<CellEntry> unique;
  unique.reserve(cells.size());
  for (const CellEntry& cell : cells) {
    if (!unique.empty() && unique.back().row == cell.row && unique.back().col == cell.col)
      unique.back() = cell;
    else
      unique.push_back(cell);
  }
  return unique;
}

QByteArray XlsWriter::sheetStream(const std::vector<CellEntry>& cells) const {
  QByteArray stream;
  putRecord(stream, kBof, bof(0x0010));
  QByteArray defaultWidth;
  put16(defaultWidth, 8);
  putRecord(stream, kDefColWidth, defaultWidth);
  // The map runs in ascending column order, and each record covers a single column, hence the same
  // first and last index.
  for (const auto& [col, column] : columns_) {
    QByteArray info;
    put16(info, static_cast<quint16>(col));
    put16(info, static_cast<quint16>(col));
    // Widths are in 1/256 of a character: 10.5 becomes 2,688. The clamp keeps negative or very
    // wide values inside the 16-bit field.
    put16(info, static_cast<quint16>(std::clamp(std::lround(column.widthChars * 256), 0L, 65535L)));
    put16(info, kXfGeneral);
    put16(info, column.hidden ? 0x0001 : 0x0000);
    put16(info, 0);
    putRecord(stream, kColInfo, info);
  }

  // These starting values make a sheet without cells come out as the empty range, 0 to 0 both
  // ways.
  int firstRow = 0, lastRow = -1, lastCol = -1;
  int firstCol = kMaxCols;
  if (!cells.empty()) {
    firstRow = cells.front().row;
    lastRow = cells.back().row;
  }
  for (const CellEntry& cell : cells) {
    firstCol = std::min(firstCol, cell.col);
    lastCol = std::max(lastCol, cell.col);
  }
  QByteArray dimensions;
  // The end row is one past the last used, which can be 65536 and so needs more than 16 bits.
  put32(dimensions, static_cast<quint32>(firstRow));
  put32(dimensions, static_cast<quint32>(lastRow + 1));
  put16(dimensions, static_cast<quint16>(lastCol < 0 ? 0 : firstCol));
  put16(dimensions, static_cast<quint16>(lastCol + 1));
  put16(dimensions, 0);
  putRecord(stream, kDimensions, dimensions);

  // Hidden rows below the last cell, or in a sheet without cells, need a ROW record too, so the
  // walk runs on to the last of them.
  const int lastMarkedRow = std::max(lastRow, hiddenRows_.empty() ? -1 : *hiddenRows_.rbegin());
  size_t next = 0;   // first cell not yet written
  // Each block of 32 rows is written as its ROW records followed by its cells. With cells in rows
  // 0 and 40 the first block holds row 0, the second rows 32 to 40.
  for (int blockStart = 0; blockStart <= lastMarkedRow; blockStart += kRowsPerBlock) {
    const int blockEnd = std::min(blockStart + kRowsPerBlock, lastMarkedRow + 1);
    // scan runs ahead over the block to find each row's column range, while next stays at the
    // block's first cell for the second pass. Both rely on the cells being sorted by row and
    // column.
    size_t scan = next;
    for (int row = blockStart; row < blockEnd; ++row) {
      int rowFirstCol = -1, rowLastCol = -1;
      while (scan < cells.size() && cells[scan].row == row) {
        if (rowFirstCol < 0) rowFirstCol = cells[scan].col;
        rowLastCol = cells[scan].col;
        ++scan;
      }
      const bool hidden = hiddenRows_.count(row) > 0;
      // A row gets a record only if it has cells or is hidden.
      if (rowFirstCol < 0 && !hidden) continue;
      QByteArray rowRecord;
      put16(rowRecord, static_cast<quint16>(row));
      put16(rowRecord, static_cast<quint16>(rowFirstCol < 0 ? 0 : rowFirstCol));
      // One past the last column; a hidden row without cells gives -1 + 1 = 0, an empty range.
      put16(rowRecord, static_cast<quint16>(rowLastCol + 1));
      put16(rowRecord, 0x010E);                          // 13.5 points
      put16(rowRecord, 0);
      put16(rowRecord, 0);
      put32(rowRecord, 0x000F0100u | (hidden ? 0x20u : 0u));   // XF 15; hidden: zero height
      putRecord(stream, kRow, rowRecord);
    }
    for (; next < scan; ++next) {
      const CellEntry& cell = cells[next];
      QByteArray data;
      put16(data, static_cast<quint16>(cell.row));
      put16(data, static_cast<quint16>(cell.col));
      put16(data, xfOf(cell.style));
      if (cell.isText) {
        put32(data, static_cast<quint32>(cell.sstIndex));
        putRecord(stream, kLabelSst, data);
      } else {
        putDouble(data, cell.number);
        putRecord(stream, kNumber, data);
      }
    }
  }

  QByteArray window2;
  put16(window2, 0x06B6);   // grid, headers, zeros shown; sheet selected
  for (int i = 0; i < 8; ++i) put16(window2, i == 2 ? 0x40 : 0);   // icvHdr: automatic
  putRecord(stream, kWindow2, window2);
  putRecord(stream, kEof, {});
  return stream;
}

QByteArray XlsWriter::workbookStream() const {
  // Text cells are counted after duplicates are dropped, so an overwritten text cell does not add
  // to the total in the string table.
  const std::vector<CellEntry> cells = sortedCells();
  const auto textCells = std::count_if(cells.begin(), cells.end(), [](const CellEntry& c) { return c.isText; });
  int sheetOffsetPos = 0;
  QByteArray stream = globalsStream(static_cast<int>(textCells), &sheetOffsetPos);
  // Must run before the sheet is appended: the size at this moment is the position of the sheet's
  // BOF record.
  patch32(stream, sheetOffsetPos, static_cast<quint32>(stream.size()));
  stream.append(sheetStream(cells));
  // Zeros after the final EOF record bring a small workbook up to 4,096 bytes, which keeps it out
  // of the mini-stream.
  if (stream.size() < kMinStreamSize) stream.append(QByteArray(kMinStreamSize - stream.size(), '\0'));
  return stream;
}

QByteArray XlsWriter::fileBytes(QString* error) const {
  ensureGsf();
  const QByteArray workbook = workbookStream();
  GsfOutput* memory = gsf_output_memory_new();
  GsfOutfile* container = gsf_outfile_msole_new(memory);
  GsfOutput* child = gsf_outfile_new_child(container, "Workbook", FALSE);
  bool ok = child && gsf_output_write(child, static_cast<size_t>(workbook.size()),
                                      reinterpret_cast<const guint8*>(workbook.constData()));
  // The child is closed even after a failed write, and before its container; the calls stand left
  // of && so that an earlier failure does not skip them.
  if (child) {
    ok = gsf_output_close(child) && ok;
    g_object_unref(child);
  }
  // Closing the container completes the compound file in memory, so the bytes may be read only
  // after this.
  ok = gsf_output_close(GSF_OUTPUT(container)) && ok;
  g_object_unref(container);
  QByteArray bytes;
  if (ok) {
    const auto* data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory));
    bytes = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(gsf_output_size(memory)));
  } else if (error) {
    *error = QString::fromUtf8("Excelファイルの組み立てに失敗しました。");
  }
  // Released last, since the data pointer belongs to this object; the QByteArray above holds its
  // own copy.
  g_object_unref(memory);
  return bytes;
}

bool XlsWriter::save(const QString& path, QString* error) const {
  QString reason;
  const QByteArray bytes = fileBytes(&reason);
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  // fileBytes reports failure by an empty result, and then nothing on disk has been touched.
  if (bytes.isEmpty()) return fail(reason);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return fail(QString::fromUtf8("ファイルを作成できません（フォルダがないか、書き込みが許可されていません）: ") +
                file.errorString());
  if (file.write(bytes) != bytes.size()) {
    // The message is fetched before cancelWriting so that it still tells of the failed write.
    const QString why = file.errorString();
    file.cancelWriting();
    return fail(QString::fromUtf8("書き込みに失敗しました（ディスクの空きが足りない可能性があります）: ") + why);
  }
  // Only commit puts the new file in place of the old one, so its result decides whether the save
  // succeeded.
  if (!file.commit())
    return fail(QString::fromUtf8("ファイルを保存できません: ") + file.errorString());
  return true;
}
