# The real 32-bit Windows GUI program: the editor over the system's own
# dialog manager, with the dialog template compiled from editor.rc.
enable_language(RC)
add_executable(lexivane WIN32 ${LEXIVANE_WIN_MAIN} resources/editor.rc)
target_link_libraries(lexivane PRIVATE lexivane_editor lexivane_engfile lexivane_table comdlg32)
target_link_options(lexivane PRIVATE -static -static-libgcc -static-libstdc++ -s)
