# windows/: one file pair per window: its layout table and its event handlers.
kivo_sources(QT aboutwindow.cpp aboutwindow.h closeconfirmwindow.cpp closeconfirmwindow.h
             findstrip.cpp findstrip.h
             feedbackwindow.cpp feedbackwindow.h mainwindow.cpp mainwindow.h menuwindow.cpp
             menuwindow.h settingswindow.cpp settingswindow.h updatewindow.cpp updatewindow.h
             videoparsewindow.cpp videoparsewindow.h windowlook.h)
