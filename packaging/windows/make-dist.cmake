# cmake -DSTRIP=... -DGAME=... -DEARLY=... -DREADME=... -DLICENSE=... -DICON=...
#       -DZIP=... -DWXS=... -DWIXL=... -DVERSION=... -DMANUFACTURER=... -DHOMEPAGE=...
#       -DOUT=... -P make-dist.cmake
# The Windows release of a Release build (the windows_dist target):
#   vorlindar-<version>-win32.zip: both programs stripped, README.txt and
#     LICENSE.txt with Windows line ends, in a folder of the same name;
#   vorlindar-<version>.msi, where wixl is installed.
# Every time stamp of the zip is SOURCE_DATE_EPOCH's (string(TIMESTAMP) reads
# it, and gives the present time where it is not set), so that a build repeated from the same sources gives the same zip. The
# installer's product code follows from the version; wixl gives each .msi a
# new package code and its own creation time, as Windows Installer expects.
if(NOT ZIP)
  message(FATAL_ERROR "zip is not installed (Debian: zip)")
endif()
set(name vorlindar-${VERSION}-win32)
set(stage ${OUT}/${name})
file(REMOVE_RECURSE ${stage} ${OUT}/${name}.zip ${OUT}/vorlindar-${VERSION}.msi)
file(MAKE_DIRECTORY ${stage})

foreach(pair "${GAME}|vorlindar.exe" "${EARLY}|vorlindar-early.exe")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 program)
  list(GET pair 1 file)
  execute_process(COMMAND ${STRIP} --strip-all -o ${stage}/${file} ${program}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${STRIP} could not strip ${program}")
  endif()
endforeach()
foreach(pair "${README}|README.txt" "${LICENSE}|LICENSE.txt")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 text)
  list(GET pair 1 file)
  file(READ ${text} content)
  string(REPLACE "\r\n" "\n" content "${content}")
  string(REPLACE "\n" "\r\n" content "${content}")
  file(WRITE ${stage}/${file} "${content}")
endforeach()

# The files alone, in this order (a folder would be packed in the order its
# file system lists it), with their time set to SOURCE_DATE_EPOCH's and no
# extra fields (zip -X), which would hold the files' change times and owners.
set(files vorlindar.exe vorlindar-early.exe README.txt LICENSE.txt)
string(TIMESTAMP epoch "%s" UTC)
list(TRANSFORM files PREPEND ${name}/ OUTPUT_VARIABLE entries)
execute_process(COMMAND touch --no-dereference --date=@${epoch} ${entries}
                WORKING_DIRECTORY ${OUT} RESULT_VARIABLE failed)
if(NOT failed)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${ZIP} -X -D -q -9 ${name}.zip ${entries}
                  WORKING_DIRECTORY ${OUT} RESULT_VARIABLE failed)
endif()
if(failed)
  message(FATAL_ERROR "the zip could not be made")
endif()
message(STATUS "${OUT}/${name}.zip")

if(NOT WIXL)
  message(STATUS "wixl is not installed (Debian: wixl): no installer")
  return()
endif()
string(UUID product NAMESPACE 8128b32f-3625-483f-9e92-6ddbff584835 NAME "product ${VERSION}"
       TYPE SHA1 UPPER)
# wixl takes the files it packs by paths relative to its source's folder.
set(msi_source ${OUT}/msi-source)
file(REMOVE_RECURSE ${msi_source})
file(COPY ${WXS} ${ICON} DESTINATION ${msi_source})
file(COPY ${stage} DESTINATION ${msi_source})
get_filename_component(wxs ${WXS} NAME)
get_filename_component(icon ${ICON} NAME)
execute_process(
  COMMAND ${WIXL} --arch x86 --output ${OUT}/vorlindar-${VERSION}.msi
          -D Version=${VERSION} -D ProductCode=${product}
          -D "Manufacturer=${MANUFACTURER}" -D Homepage=${HOMEPAGE} -D Icon=${icon}
          -D Stage=${name} ${msi_source}/${wxs}
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "wixl could not make the installer")
endif()
message(STATUS "${OUT}/vorlindar-${VERSION}.msi")
