// The page side of platform/web/page.h, linked into the program's JavaScript
// (emcc --js-library). Each call hands over to the page (page.js), which owns
// the elements. Standard input, output and error are the page's too: output
// bytes go to the transcript as they are written, and reading standard input
// waits for Enter in the page.
mergeInto(LibraryManager.library, {
  $webBytes: function(ptr, length) {
    return HEAPU8.slice(ptr, ptr + length);
  },

  // One turn to the browser between two passes of the game's loop. A message
  // posted to ourselves comes back as the next task, after the input waiting
  // and without the clamp of a zero timeout (about 4 ms), so the game answers
  // within the frame. Browsers render between such tasks; should frames stop
  // coming while the page is shown (a browser that puts posted messages before
  // rendering), the turn waits for the next frame instead. A hidden page
  // waits kHiddenTurnMs on a timer instead (posted messages are not held
  // back in background tabs), or until it is shown again.
  $webTurn: {
    port: null,
    resume: null,
    lastFrame: 0,
    hiddenWake: null,
    kHiddenTurnMs: 100,
    start: function() {
      var channel = new MessageChannel();
      channel.port1.onmessage = function() {
        var resume = webTurn.resume;
        webTurn.resume = null;
        if (resume) resume();
      };
      webTurn.port = channel.port2;
      webTurn.lastFrame = performance.now();
      var frame = function() {
        webTurn.lastFrame = performance.now();
        requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
      document.addEventListener('visibilitychange', function() {
        if (!document.hidden && webTurn.hiddenWake) webTurn.hiddenWake();
      });
    },
    take: function(resume) {
      if (!webTurn.port) webTurn.start();
      if (document.hidden) {
        var timer = 0;
        webTurn.hiddenWake = function() {
          clearTimeout(timer);
          webTurn.hiddenWake = null;
          webTurn.lastFrame = performance.now();
          resume();
        };
        timer = setTimeout(webTurn.hiddenWake, webTurn.kHiddenTurnMs);
        return;
      }
      var now = performance.now();
      if (!document.hidden && now - webTurn.lastFrame > 50) {
        // Starved of frames: let one be drawn (or 100 ms pass, if the page was
        // hidden meanwhile and gets none).
        var done = false;
        var once = function() {
          if (done) return;
          done = true;
          webTurn.lastFrame = performance.now();
          resume();
        };
        requestAnimationFrame(once);
        setTimeout(once, 100);
        return;
      }
      webTurn.resume = resume;
      webTurn.port.postMessage(0);
    },
  },

  web_page_yield__deps: ['$webTurn', '$callUserCallback'],
  web_page_yield: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      webTurn.take(function() { callUserCallback(function() { wakeUp(0); }); });
    });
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

  web_page_window_created: function(id, parent, kind, x, y, width, height, border, clientEdge) {
    vorlindarPage.windowCreated(id >>> 0, parent >>> 0, kind, x, y, width, height, !!border,
                                !!clientEdge);
  },
  web_page_window_destroyed: function(id) {
    vorlindarPage.windowDestroyed(id >>> 0);
  },
  web_page_window_shown: function(id, visible) {
    vorlindarPage.windowShown(id >>> 0, !!visible);
  },
  web_page_window_sized: function(id, width, height) {
    vorlindarPage.windowSized(id >>> 0, width, height);
  },
  web_page_window_title: function(id, title) {
    vorlindarPage.windowTitle(id >>> 0, UTF8ToString(title));
  },
  web_page_system_font: function(advances) {
    vorlindarPage.systemFont(HEAPU8.slice(advances, advances + 256));
  },
  web_page_edit_layout: function(id, textX, textY, textWidth, charWidth, lineHeight, rows, face,
                                 readOnly) {
    vorlindarPage.editLayout(id >>> 0, textX, textY, textWidth, charWidth, lineHeight, rows,
                             UTF8ToString(face), !!readOnly);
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

  // The dialog is modal for the game too: the call returns when it closes.
  web_page_message_box__deps: ['$webBytes', '$callUserCallback'],
  web_page_message_box: function(text, length, caption, type) {
    return Asyncify.handleSleep(function(wakeUp) {
      vorlindarPage.messageBox(webBytes(text, length), UTF8ToString(caption), type >>> 0, function() {
        callUserCallback(function() { wakeUp(0); });
      });
    });
  },
  web_page_menu_open__deps: ['$webBytes'],
  web_page_menu_open: function(fields, texts, count, x, y) {
    var items = [];
    for (var i = 0; i < count; ++i) {
      var at = (fields >> 2) + 3 * i, text = HEAPU32[(texts >> 2) + i], end = text;
      while (HEAPU8[end]) ++end;
      items.push({enabled: !!HEAP32[at], separator: !!HEAP32[at + 1], underlined: HEAP32[at + 2],
                  bytes: webBytes(text, end - text)});
    }
    vorlindarPage.menuOpen(items, x, y);
  },
  web_page_menu_highlight: function(index) {
    vorlindarPage.menuHighlight(index);
  },
  web_page_menu_close: function() {
    vorlindarPage.menuClose();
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
