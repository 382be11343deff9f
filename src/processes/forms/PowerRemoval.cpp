// The process manager window.
#include "processes/forms/PowerRemoval.h"

#include "gfx/RasterCanvas.h"
#include "processes/engine/ModFilePath.h"
#include "processes/engine/ProcessControl.h"
#include "views/Artwork.h"
#include "views/Fonts.h"

namespace processes {
namespace {

// A plain program window: what a file without an icon of its own shows.
ui::Icon ProgramIcon() {
  gfx::RasterCanvas canvas(gfx::Size{16, 16});
  canvas.FillRect(gfx::Rect{0, 0, 16, 16}, views::art::kTransparent);
  // The dark rectangle is painted first and the title bar and white body one pixel inside it, so
  // its edge remains as the window's frame.
  canvas.FillRect(gfx::Rect{1, 2, 15, 14}, gfx::Rgb(64, 64, 64));
  canvas.FillRect(gfx::Rect{2, 3, 14, 5}, gfx::Rgb(24, 62, 138));
  canvas.FillRect(gfx::Rect{2, 5, 14, 13}, gfx::colors::White);
  return ui::Icon::FromPixels(canvas.Pixels(), views::art::kTransparent);
}

// A row's identity: its process, and the file that process runs.
std::string RowKey(uint32_t processId, const std::string& path) { return std::to_string(processId) + "|" + path; }

}  // namespace

std::string TerminateWarning(const std::string& shortName) {
  return "警告: Terminate a process can cause undesired\r\n"
         "results including loss of data and system instability. The\r\n"
         "process will not be given the chance to save its state or\r\n"
         "data before it is terminated.\r\n"
         "\r\n"
         "Are you sure you want to terminate process " +
         shortName;
}

PowerRemoval::PowerRemoval(ui::Runtime& runtime, platform::Platform& platform)
    : Form(runtime, "PowerRemoval"), platform_(platform) {
  SetCaption("强力移除工具");
  SetBorder(ui::FormBorder::FixedSingle);
  SetMaxButton(false);
  SetStartPosition(ui::StartUpPosition::WindowsDefault);
  SetIcon(views::art::EmblemIcon(32));
  Layout();
  // The list is filled on load and not here, because BuildProcessList goes on only while
  // IsLoaded() is true.
  onLoad = [this] { Form_Load(); };
  lstView.onClick = [this] { lstView_Click(); };
  lstView.onColumnClick = [this](int column) { lstView_ColumnClick(column); };
  Abutton1->onClick = [this] { Abutton1_Click(); };
  Abutton2->onClick = [this] { Abutton2_Click(); };
  Abutton6->onClick = [this] { Abutton6_Click(); };
}

void PowerRemoval::Layout() {
  for (ui::Label* data : {&lblCompany, &lblFile, &lblDescription, &lblPath}) {
    // These labels show texts taken from files, where an "&" is an ordinary character and must not
    // be read as the mark of an access key.
    data->SetUseMnemonic(false);
    data->SetWordWrap(false);
  }
  SetClientSize({760, 500});
  lblTitle.Move(12, 8, 300, 22);
  lblTitle.SetFont(views::Points(12, true));
  lstView.Move(12, 34, 736, 300);
  lstView.SetSmallIcons(&ImageList3);
  // The columns are added in the order of the Column values, so Cell(kColPath) and the index of a
  // clicked header mean the same column. A width of 2000 twips is about 133 pixels at 96 dpi.
  for (const ColumnSpec& column : kProcessColumns) {
    lstView.AddColumn(std::string(column.header), ui::TwipsToPixels(column.widthTwips),
                      column.rightAligned ? ui::Alignment::Right : ui::Alignment::Left);
  }
  picIcon.Move(0, 0, 16, 16);
  picIcon.SetBackColor(gfx::Rgb(64, 64, 64));
  picIcon.SetVisible(false);
  // This control is never shown; it holds the picture AddProcessIcon falls back on.
  ImgIcon.SetPicture(ProgramIcon());
  ImgIcon.SetVisible(false);
  PicIconP32.SetVisible(false);

  Frame7.Move(12, 342, 540, 148);
  Label8.Move(12, 22, 60, 16);
  lblFile.Move(76, 22, 452, 16);
  Label7.Move(12, 44, 60, 16);
  lblPath.Move(76, 44, 452, 16);
  lblDescription.Move(12, 72, 516, 16);
  lblDescription.SetBold(true);
  lblCompany.Move(12, 96, 516, 16);

  Frame1.Move(564, 342, 184, 148);
  Abutton1.Move(12, 24, 76, 28);
  Abutton2.Move(96, 24, 76, 28);
  Abutton3.Move(12, 64, 76, 28);
  Abutton6.Move(96, 64, 76, 28);
}

void PowerRemoval::Form_Load() {
  BuildProcessList();
  SetTopmost(true);
}

void PowerRemoval::BuildProcessList() {
  // DoEvents below can run a click that starts another build inside this one. The inner build
  // raises `builds_`, say from 1 to 2, and fills the list; back in the outer one, `build` is still
  // 1, so it stops and adds no more rows.
  const uint64_t build = ++builds_;
  lstView.BeginRefill();
  // The icons go together with the rows, since each row holds an index into this list.
  ImageList3.Clear();
  (void)BuildProcessRows(
      platform_,
      [this, build] {
        // Events run before the test, because they are what can close the window, end the program
        // or start a newer build.
        GetRuntime().DoEvents();
        return build == builds_ && IsLoaded() && !GetRuntime().EndRequested();
      },
      [this](ProcessRow row) { AddRow(std::move(row)); }, images_);
  // A newer build finishes the list.
  if (build != builds_) return;
  lstView.EndRefill();
  // The details stay when the same process with the same path is listed again; otherwise they
  // would describe a row that is gone.
  if (!detailsKey_.empty() && lstView.FindKey(detailsKey_) < 0) ClearDetails();
}

void PowerRemoval::AddRow(ProcessRow row) {
  // The icon goes by the executable's name as the walk gives it.
  const std::string key = "#" + row.cells[kColName];
  // Must come before IndexOf below, which looks for the key added here. Programs of the same name
  // share the icon of the first one listed, even from different folders.
  AddProcessIcon(row.path, key);
  ui::ListItem item;
  item.text = row.cells[kColName];
  // The name is already the item's text, so the sub-items start at the second cell.
  item.subItems.assign(row.cells.begin() + 1, row.cells.end());
  item.smallIcon = ImageList3.IndexOf(key);
  // Abutton2_Click turns this text back into the process id, so it must stay a plain decimal
  // number.
  item.tag = std::to_string(row.id);
  item.key = RowKey(row.id, row.path);
  lstView.AddItem(std::move(item));
}

void PowerRemoval::AddProcessIcon(const std::string& path, const std::string& key) {
  picIcon.Cls();
  // The icon is fetched once per name in each build, however many processes bear it.
  if (ImageList3.Contains(key)) return;
  ui::Icon icon = GetRuntime().GetBackend().FileSmallIcon(path);
  // A file without an icon gets the stand-by picture, so every key has an entry for AddRow to
  // find.
  if (icon.IsEmpty()) icon = ImgIcon.Picture();
  ImageList3.Add(std::move(icon), key);
}

void PowerRemoval::ClearDetails() {
  // With an empty key the next build has no shown row to look for.
  detailsKey_.clear();
  for (ui::Label* detail : {&Label8, &Label7, &lblDescription, &lblCompany, &lblFile, &lblPath}) detail->SetCaption({});
}

void PowerRemoval::lstView_Click() {
  const int row = lstView.FirstSelected();
  // A click that selects nothing leaves the details as they were.
  if (row < 0) return;
  PicIconP32.Cls();
  // Remembered so that BuildProcessList can tell after a refill whether this row still exists.
  detailsKey_ = lstView.Item(row).key;
  const std::string path = lstView.Item(row).Cell(kColPath);
  const VersionInfo info = GetFileVersionFields(platform_.files(), path);
  Label8.SetCaption("文件");
  Label7.SetCaption("目录");
  lblDescription.SetCaption(info.Field("FileDescription"));
  lblCompany.SetCaption(info.Field("CompanyName"));
  // Asked directly and not through GetShortPath, whose empty text would lose the error shown in
  // the box below.
  auto shortPath = platform_.files().ShortPath(path);
  if (!shortPath) {
    // Another file's name and folder must not stay beside this file's description.
    lblFile.SetCaption({});
    lblPath.SetCaption({});
    GetRuntime().MsgBox(shortPath.error().text + "  或文件不能删除！.", ui::MsgBoxButtons::Ok,
                        ui::MsgBoxIcon::Exclamation, std::string("提醒"), this);
    return;
  }
  // The name comes from the short path but the folder from the full one, so a long file name can
  // appear as "LONGNA~1.EXE" beside its unshortened folder.
  lblFile.SetCaption(": " + std::string(platform::FileName(platform_.files(), *shortPath)));
  lblPath.SetCaption(": " + platform::HoldingFolder(platform_.files(), path));
}

void PowerRemoval::lstView_ColumnClick(int column) { lstView.SortByColumnFlipping(column); }

void PowerRemoval::Abutton2_Click() {
  const int first = lstView.FirstSelected();
  if (first < 0) return;
  const std::string path = lstView.Item(first).Cell(kColPath);
  auto shortPath = platform_.files().ShortPath(path);
  // When the system gives no short path, the name from the list stands in, so the warning still
  // names a program.
  const std::string name =
      shortPath ? std::string(platform::FileName(platform_.files(), *shortPath)) : lstView.Item(first).Cell(kColName);
  // The rows to end are taken before the box: a rebuild while it is up replaces them.
  struct Target {
    uint32_t id;
    std::string path;
  };
  std::vector<Target> targets;
  for (int row : lstView.SelectedRows()) {
    const ui::ListItem& item = lstView.Item(row);
    targets.push_back(Target{static_cast<uint32_t>(std::stoul(item.tag)), item.Cell(kColPath)});
  }
  const ui::MsgBoxResult answer =
      GetRuntime().MsgBox(TerminateWarning(name), ui::MsgBoxButtons::YesNo, ui::MsgBoxIcon::Exclamation,
                          std::string(kTerminateCaption), this);
  if (answer == ui::MsgBoxResult::Yes) {
    ProcessControl control(platform_);
    // The path goes along with the id: if the id has passed to another program while the box was
    // up, EndRunning answers OtherProgram and leaves that one alone.
    for (const Target& target : targets) (void)control.EndRunning(target.id, target.path);
  }
  // Runs after a No as well. The outcomes above are not reported; the fresh list shows what still
  // runs.
  BuildProcessList();
}

}  // namespace processes
