// The page side of platform/web/page.h, linked into the program's JavaScript
// (emcc --js-library). Each call hands over to the page (page.js), which owns
// the elements. Standard input, output and error are the page's too: output
// bytes go to the transcript as they are written, and reading standard input
// waits for Enter in the page.
mergeInto(LibraryManager.library, {
  $webBytes: function(ptr, length) {
    return HEAPU8.slice(ptr, ptr + length);
  },

  web_page_take_event__deps: ['$webBytes'],
  web_page_take_event: function(fields, text, textRoom, code, codeRoom, polls) {
    var e = vorlindarPage.takeEvent(polls);
    if (!e) return 0;
    var f = e.fields || [];
    for (var i = 0; i < 6; ++i) HEAP32[(fields >> 2) + i] = f[i] | 0;
    stringToUTF8(e.text || '', text, textRoom);
    stringToUTF8(e.code || '', code, codeRoom);
    return e.kind;
  },

  web_page_window_created: function(id, parent, kind, x, y, width, height, border, clientEdge,
                                    readOnly) {
    vorlindarPage.windowCreated(id >>> 0, parent >>> 0, kind, x, y, width, height, !!border,
                                !!clientEdge, !!readOnly);
  },
  web_page_window_destroyed: function(id) {
    vorlindarPage.windowDestroyed(id >>> 0);
  },
  web_page_window_shown: function(id, visible) {
    vorlindarPage.windowShown(id >>> 0, !!visible);
  },
  web_page_window_title: function(id, title) {
    vorlindarPage.windowTitle(id >>> 0, UTF8ToString(title));
  },
  web_page_edit_layout: function(id, textX, textY, textWidth, charWidth, lineHeight, rows, face) {
    vorlindarPage.editLayout(id >>> 0, textX, textY, textWidth, charWidth, lineHeight, rows,
                             UTF8ToString(face));
  },
  web_page_edit_row__deps: ['$webBytes'],
  web_page_edit_row: function(id, row, text, length, selFrom, selTo, caret) {
    vorlindarPage.editRow(id >>> 0, row, webBytes(text, length), selFrom, selTo, caret);
  },
  web_page_scroll_bar: function(id, x, top, height, arrow, thumbTop, thumbLength, held) {
    vorlindarPage.scrollBar(id >>> 0, x, top, height, arrow, thumbTop, thumbLength, !!held);
  },

  web_page_copy__deps: ['$webBytes'],
  web_page_copy: function(text, length, primary) {
    vorlindarPage.copy(webBytes(text, length), !!primary);
  },
  web_page_read_clipboard: function(target) {
    vorlindarPage.readClipboard(target >>> 0);
  },

  web_page_message_box: function(text, caption, type) {
    vorlindarPage.messageBox(UTF8ToString(text), UTF8ToString(caption), type >>> 0);
  },
  web_page_message_box_open: function() {
    return vorlindarPage.messageBoxOpen() ? 1 : 0;
  },
  web_page_ended: function(code) {
    vorlindarPage.ended(code);
  },

  // Standard streams. Only 0, 1 and 2 exist: the game opens no files.
  fd_write__deps: ['$webBytes'],
  fd_write: function(fd, iov, iovcnt, pnum) {
    if (fd !== 1 && fd !== 2) return 8;  // EBADF
    var total = 0;
    for (var i = 0; i < iovcnt; ++i) {
      var ptr = HEAP32[(iov >> 2) + 2 * i], length = HEAP32[(iov >> 2) + 2 * i + 1];
      if (length > 0) vorlindarPage.write(fd, webBytes(ptr, length));
      total += length;
    }
    HEAP32[pnum >> 2] = total;
    return 0;
  },
  // The game's exit() after WinMain ends the rewound call with ExitStatus,
  // which callUserCallback takes as the normal end it is.
  fd_read__deps: ['$callUserCallback'],
  fd_read: function(fd, iov, iovcnt, pnum) {
    if (fd !== 0) return 8;  // EBADF
    return Asyncify.handleSleep(function(wakeUp) {
      vorlindarPage.readInput(function(bytes) {
        var done = 0;
        for (var i = 0; i < iovcnt && done < bytes.length; ++i) {
          var ptr = HEAP32[(iov >> 2) + 2 * i], length = HEAP32[(iov >> 2) + 2 * i + 1];
          var n = Math.min(length, bytes.length - done);
          HEAPU8.set(bytes.subarray(done, done + n), ptr);
          done += n;
        }
        HEAP32[pnum >> 2] = done;
        callUserCallback(function() { wakeUp(0); });
      });
    });
  },
});
