# music/: playlist, playing and stopping, the configuration file, the click sound.
kivo_sources(PORTABLE clicksound.cpp clicksound.h playlist.cpp playlist.h)
kivo_sources(QT music.cpp music.h)
