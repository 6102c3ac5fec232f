#pragma once

#include <QFileDialog>

#include <optional>
#include <string>

class QLabel;

namespace plv {

// The open-picture dialog: an open-file dialog (the platform's title, the path and the file must
// exist, default extension "jpg", resizable) whose filter rows are the picture formats', the
// first one chosen, with a preview pane beside the file list: the selected picture scaled to fit,
// and its size in pixels.
class TOpenPictureDialog : public QFileDialog {
  Q_OBJECT

 public:
  // InitialDir: where the dialog opens; a file's name opens its folder with the file selected.
  TOpenPictureDialog(QWidget* parent, const std::string& InitialDir);

  // The preview pane's picture and its size text (for tests).
  QLabel& PreviewPicture() const { return *picture_; }
  QLabel& PreviewSize() const { return *size_; }

 private:
  void ShowPreview(const QString& path);

  QLabel* picture_ = nullptr;
  QLabel* size_ = nullptr;
};

// Runs the dialog modally; the chosen file's full path, or nothing when the user cancels.
std::optional<std::string> RunOpenPictureDialog(QWidget* parent, const std::string& InitialDir);

}  // namespace plv
