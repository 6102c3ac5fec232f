/*
 * Builds an open-file dialog with a preview pane beside Qt's own file list. The constructor sets
 * the dialog options, fills the name filters from the program's picture filter table and adds the
 * pane to the dialog's grid layout. It then connects the current-file signal to ShowPreview, which
 * decodes the file with the program's own bitmap loader and shows a scaled copy and the pixel
 * size. RunOpenPictureDialog runs it modally and returns the first selected path.
 */
#include "picture/open_picture_dialog.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "picture/picture_files.h"
#include "raster/bitmap32.h"

namespace plv {

namespace {

constexpr int kPreviewSide = 200;

// "Description (*.a *.b)": Qt's filter form of one row.
QString FilterText(const TPictureFilter& row) {
  // Filter rows keep their patterns separated by ';', while Qt expects spaces, so "*.jpg;*.jpeg"
  // becomes "*.jpg *.jpeg".
  QString patterns = QString::fromUtf8(row.Patterns.data(), static_cast<qsizetype>(row.Patterns.size()));
  patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
  return QString::fromUtf8(row.Description.data(), static_cast<qsizetype>(row.Description.size())) +
         QStringLiteral(" (") + patterns + QStringLiteral(")");
}

// The picture scaled to fit the pane, as the program decodes it; a null image when it cannot.
QImage PreviewImage(const QString& path, QSize* size) {
  TBitmap32 picture;
  // Any decoding error just leaves the preview empty.
  try {
    picture.LoadFromFile(path.toStdString());
  } catch (...) {
    return {};
  }
  if (picture.Empty()) return {};
  *size = QSize(picture.Width(), picture.Height());
  // The wrapper borrows the bitmap's memory without copying; scaled() returns a new image, so the
  // result outlives picture.
  const QImage image(reinterpret_cast<const uchar*>(picture.Bits()), picture.Width(), picture.Height(),
                     picture.Width() * static_cast<qsizetype>(sizeof(TColor32)), QImage::Format_RGB32);
  return image.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

TOpenPictureDialog::TOpenPictureDialog(QWidget* parent, const std::string& InitialDir)
    : QFileDialog(parent, QString(), QString::fromStdString(InitialDir)) {
  // Qt's own dialog: the platform's cannot take a preview pane.
  setOption(QFileDialog::DontUseNativeDialog);
  // ExistingFile with AcceptOpen only lets a file that exists be chosen.
  setFileMode(QFileDialog::ExistingFile);
  setAcceptMode(QFileDialog::AcceptOpen);
  setDefaultSuffix(QStringLiteral("jpg"));
  setSizeGripEnabled(true);
  QStringList filters;
  for (const TPictureFilter& row : OpenPictureFilters()) filters << FilterText(row);
  setNameFilters(filters);
  // The first row of the table is the filter shown when the dialog opens.
  selectNameFilter(filters.front());

  // The pane and its labels are children of the dialog, which deletes them with itself.
  auto* pane = new QWidget(this);
  auto* pane_layout = new QVBoxLayout(pane);
  picture_ = new QLabel(pane);
  picture_->setObjectName(QStringLiteral("PreviewPicture"));
  picture_->setFixedSize(kPreviewSide, kPreviewSide);
  picture_->setAlignment(Qt::AlignCenter);
  picture_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  size_ = new QLabel(pane);
  size_->setObjectName(QStringLiteral("PreviewSize"));
  size_->setAlignment(Qt::AlignCenter);
  pane_layout->addWidget(picture_);
  pane_layout->addWidget(size_);
  pane_layout->addStretch();
  // Places the pane in a new column to the right, from row 1 down over the remaining rows; if the
  // layout is not a grid the pane is placed in no layout.
  if (auto* grid = qobject_cast<QGridLayout*>(layout())) grid->addWidget(pane, 1, grid->columnCount(), grid->rowCount() - 1, 1);

  connect(this, &QFileDialog::currentChanged, this, &TOpenPictureDialog::ShowPreview);
}

void TOpenPictureDialog::ShowPreview(const QString& path) {
  QSize size;
  // The signal also fires for folders; anything that is not a file clears the pane.
  const QImage image = QFileInfo(path).isFile() ? PreviewImage(path, &size) : QImage();
  picture_->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
  // The text shows the decoded size before scaling, such as "640 x 480".
  size_->setText(image.isNull() ? QString() : QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()));
}

std::optional<std::string> RunOpenPictureDialog(QWidget* parent, const std::string& InitialDir) {
  TOpenPictureDialog dialog(parent, InitialDir);
  // Both a cancel and an accept without a selection give nothing.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front().toStdString();
}

}  // namespace plv
