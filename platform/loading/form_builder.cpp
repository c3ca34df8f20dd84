// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/loading/form_builder.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/components/form.h"
#include "platform/ground/dispatch.h"
#include "platform/ground/exceptions.h"
#include "platform/ground/qt_convert_internal.h"
#include "platform/loading/form_reader.h"

namespace {

std::vector<std::uint8_t> ReadResource(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw EReadError("Resource " + path.toStdString() + " not found");
  }
  const QByteArray bytes = file.readAll();
  return {bytes.begin(), bytes.end()};
}

}  // namespace

void BuildForm(TForm& form) {
  const QString resource = ToQString(form.DescriptionResource());
  const std::vector<std::uint8_t> text = ReadResource(resource);
  const QString folder = QFileInfo(resource).path() + '/';
  // The window can do without a picture: a damaged one is left out and reported once the form
  // is read, once however many components show it.
  std::vector<std::string> damaged_files;
  std::vector<std::string> reports;
  ReadFormDescription(
      form, std::string(text.begin(), text.end()), resource.toStdString(),
      [&folder](const std::string& name) { return ReadResource(folder + ToQString(name)); },
      [&](const std::string& file, const std::string& message) {
        if (std::find(damaged_files.begin(), damaged_files.end(), file) != damaged_files.end()) {
          return;
        }
        damaged_files.push_back(file);
        reports.push_back(message);
      });
  for (const std::string& message : reports) ReportError(EReadError(message));
  Dispatch(form.OnCreate, &form);
}
