# Sets the key "background_md5" of section "encoder" in an install.ini to the MD5 digest of
# the encoder's background picture, keeping the rest of the file; writes only on a change.
#   cmake -DBACKGROUND=<tools/recoder.dll> -DINI=<install.ini> -P stampdigest.cmake
file(MD5 ${BACKGROUND} digest)
set(text "")
if(EXISTS ${INI})
    file(READ ${INI} text)
endif()
set(old "${text}")
string(REGEX REPLACE "\r?\n?\\[encoder\\]\r?\nbackground_md5=[0-9a-fA-F]*\r?\n" "" text "${text}")
if(NOT text STREQUAL "" AND NOT text MATCHES "\n$")
    string(APPEND text "\r\n")
endif()
string(APPEND text "\r\n[encoder]\r\nbackground_md5=${digest}\r\n")
if(NOT text STREQUAL old)
    file(WRITE ${INI} "${text}")
endif()
