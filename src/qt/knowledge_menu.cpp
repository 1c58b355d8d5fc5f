// The menu "Знания": its items, the file dialog, the dropped files and the
// two knowledge windows.
#include "qt/knowledge_menu.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>

#include "qt/correction_window.h"
#include "qt/teaching_window.h"
#include "qt/ui_text.h"

namespace besedka {

namespace texts = window_texts;

QStringList ChooseFilesWithDialog(QWidget* parent, const QString& title, const QString& filters) {
  return QFileDialog::getOpenFileNames(parent, title, QString(), filters);
}

QString TeachingFileFilters() {
  QStringList filters;
  for (const texts::FileFilter& filter : texts::kTeachingFileFilters) {
    filters << Ui(filter.name) + QStringLiteral(" (") + Ui(filter.patterns) + QLatin1Char(')');
  }
  return filters.join(QStringLiteral(";;"));
}

std::vector<std::string> LocalFilesIn(const QMimeData* data) {
  std::vector<std::string> paths;
  if (data == nullptr || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) paths.push_back(Utf8Of(url.toLocalFile()));
  }
  return paths;
}

KnowledgeMenu::KnowledgeMenu(QWidget* window, QMenuBar* bar, FileSystemMaker make_files,
                             FileOpener open)
    : QObject(window), window_(window) {
  teaching_ = new TeachingWindow(window, make_files, std::move(open));
  correction_ = new CorrectionWindow(window, std::move(make_files));

  menu_ = bar->addMenu(Ui(texts::kKnowledgeMenu));
  menu_->setObjectName(QStringLiteral("KnowledgeMenu"));
  teach_action_ = menu_->addAction(Ui(texts::kTeachFromFile));
  teach_action_->setObjectName(QStringLiteral("TeachFromFileAction"));
  correct_action_ = menu_->addAction(Ui(texts::kFindAndCorrect));
  correct_action_->setObjectName(QStringLiteral("FindAndCorrectAction"));

  connect(teach_action_, &QAction::triggered, this, &KnowledgeMenu::TeachFromFile);
  connect(teaching_, &TeachingWindow::teachFromFileEnabled, teach_action_, &QAction::setEnabled);
  connect(correct_action_, &QAction::triggered, this,
          [this] { correction_->Model().OnOpen(); });
}

void KnowledgeMenu::TeachFromFile() {
  const QStringList chosen =
      choose_files_(window_, Ui(texts::kTeachingFileDialogTitle), TeachingFileFilters());
  std::vector<std::string> paths;
  for (const QString& path : chosen) paths.push_back(Utf8Of(path));
  teaching_->Model().OnFilesChosen(paths);
}

void KnowledgeMenu::TakeDropsOn(QWidget* widget) {
  widget->setAcceptDrops(true);
  widget->installEventFilter(this);
}

bool KnowledgeMenu::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (LocalFilesIn(drag->mimeData()).empty()) break;
      drag->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      std::vector<std::string> paths = LocalFilesIn(drop->mimeData());
      if (paths.empty()) break;
      drop->acceptProposedAction();
      // The question comes once the drop has ended: the desktop's drag
      // waits for the drop's answer.
      QMetaObject::invokeMethod(
          this, [this, paths = std::move(paths)] { teaching_->Model().OnFilesDropped(paths); },
          Qt::QueuedConnection);
      return true;
    }
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace besedka
