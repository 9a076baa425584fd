// The page of a vorlindar program: the elements of the game's windows, the
// transcript of standard output, the message box dialog and the events that
// go to the game. The program (vorlindar.js or vorlindar-early.js, named by
// the page's data-program) is loaded after this file; the front end in it
// calls the functions of vorlindarPage (see platform/web/library.js).
//
// The game owns every text, caret and selection: this file only shows what
// it is told and queues what the player does. Keys typed anywhere on the page
// go to the game, as keys go to the focused window.
'use strict';

(function() {
  var decoder = new TextDecoder('windows-1252');
  // Liberation Mono and Courier New share this advance (1229 of 2048 units).
  var kAdvancePerEm = 1229 / 2048;

  var screen = document.getElementById('screen');
  var caption = document.getElementById('caption-title');
  var transcript = document.getElementById('transcript');
  var errors = document.getElementById('errors');
  var status = document.getElementById('status');
  var dialog = document.getElementById('message-box');
  var program = document.body.dataset.program;

  var windows = new Map();   // id -> record
  var events = [];           // waiting for the game
  var outputBytes = [];      // standard output as written (Uint8Arrays)
  var state = 'loading';     // loading, running, waiting (for Enter), ended
  var inputReader = null;    // the game's read of standard input
  var boxOpen = false;
  var primary = '';          // the last selection, for the middle button
  var stats = {polls: 0, banner: null, loaded: performance.now(), rowsDrawn: 0};

  function text1252(bytes) {
    return decoder.decode(bytes);
  }

  function modifiers(e) {
    return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) | (e.metaKey ? 8 : 0) |
        (e.getModifierState && e.getModifierState('AltGraph') ? 16 : 0);
  }

  function setStatus(text, withRestart) {
    status.textContent = text;
    if (withRestart) {
      var again = document.createElement('button');
      again.id = 'restart';
      again.textContent = 'Start again';
      again.addEventListener('click', function() { location.reload(); });
      status.appendChild(document.createTextNode(' '));
      status.appendChild(again);
    }
  }

  // --- Windows --------------------------------------------------------------

  function windowCreated(id, parent, kind, x, y, width, height, border, clientEdge, readOnly) {
    var el = document.createElement('div');
    el.className = 'win' + (kind === 2 ? ' edit multiline' : kind === 1 ? ' edit single' : '') +
        (border ? ' border' : '') + (readOnly ? ' read-only' : '');
    el.style.left = x + 'px';
    el.style.top = y + 'px';
    el.style.width = width + 'px';
    el.style.height = height + 'px';
    el.dataset.window = String(id);
    var client = el;
    if (clientEdge) {
      var edge = document.createElement('div');
      edge.className = 'client-edge';
      el.appendChild(edge);
      client = document.createElement('div');
      client.className = 'client';
      el.appendChild(client);
    }
    var w = {id: id, el: el, client: client, kind: kind, rows: [], textArea: null, bar: null,
             charWidth: 8, lineHeight: 16};
    windows.set(id, w);
    var owner = windows.get(parent);
    if (!owner) {
      // The page's caption and frame stand for the desktop's: the screen is
      // the window's client area with its edge.
      screen.style.width = width + 'px';
      screen.style.height = height + 'px';
      el.style.left = el.style.top = '0px';
    }
    (owner ? owner.client : screen).appendChild(el);
  }

  function windowDestroyed(id) {
    var w = windows.get(id);
    if (!w) return;
    w.el.remove();
    windows.delete(id);
  }

  function windowShown(id, visible) {
    var w = windows.get(id);
    if (w) w.el.hidden = !visible;
  }

  function windowTitle(id, title) {
    caption.textContent = title;
  }

  function editLayout(id, textX, textY, textWidth, charWidth, lineHeight, rows, face) {
    var w = windows.get(id);
    if (!w) return;
    if (!w.textArea) {
      w.textArea = document.createElement('div');
      w.textArea.className = 'text-area';
      w.el.appendChild(w.textArea);
    }
    var area = w.textArea;
    area.style.left = textX + 'px';
    area.style.top = textY + 'px';
    area.style.width = textWidth + 'px';
    area.style.height = rows * lineHeight + 'px';
    area.style.fontFamily = (face ? '"' + face + '", ' : '') + '"Vorlindar Mono", monospace';
    area.style.fontSize = charWidth / kAdvancePerEm + 'px';
    area.style.lineHeight = lineHeight + 'px';
    w.charWidth = charWidth;
    w.lineHeight = lineHeight;
    while (w.rows.length > rows) w.rows.pop().remove();
    while (w.rows.length < rows) {
      var row = document.createElement('div');
      row.className = 'row';
      row.style.top = w.rows.length * lineHeight + 'px';
      row.style.height = lineHeight + 'px';
      area.appendChild(row);
      w.rows.push(row);
    }
  }

  function editRow(id, index, bytes, selFrom, selTo, caret) {
    var w = windows.get(id);
    if (!w || index >= w.rows.length) return;
    var row = w.rows[index];
    var text = text1252(bytes);
    row.textContent = '';
    if (selFrom >= 0 && selTo > selFrom) {
      if (selFrom > 0) row.appendChild(document.createTextNode(text.slice(0, selFrom)));
      var picked = document.createElement('span');
      picked.className = 'selected';
      picked.textContent = text.slice(selFrom, selTo);
      row.appendChild(picked);
      if (selTo < text.length) row.appendChild(document.createTextNode(text.slice(selTo)));
    } else if (text.length) {
      row.appendChild(document.createTextNode(text));
    }
    if (caret >= 0) {
      var bar = document.createElement('span');
      bar.className = 'caret';
      bar.style.left = caret * w.charWidth + 'px';
      row.appendChild(bar);
    }
    stats.rowsDrawn++;
    if (stats.banner === null && text.length) {
      stats.banner = performance.now();
      performance.mark('vorlindar-banner');
    }
  }

  function scrollBar(id, x, top, height, arrow, thumbTop, thumbLength, held) {
    var w = windows.get(id);
    if (!w) return;
    if (!w.bar) {
      w.bar = document.createElement('div');
      w.bar.className = 'scroll-bar';
      w.bar.innerHTML = '<div class="arrow up"></div><div class="thumb"></div>' +
          '<div class="arrow down"></div>';
      w.el.appendChild(w.bar);
    }
    var b = w.bar;
    b.style.left = x + 'px';
    b.style.top = top + 'px';
    b.style.height = height + 'px';
    b.classList.toggle('disabled', thumbLength === 0);
    b.children[0].style.height = arrow + 'px';
    b.children[2].style.height = arrow + 'px';
    var thumb = b.children[1];
    thumb.hidden = thumbLength === 0;
    thumb.style.top = thumbTop - top + 'px';
    thumb.style.height = thumbLength + 'px';
    thumb.classList.toggle('held', held);
  }

  // --- Clipboard ------------------------------------------------------------

  function copy(bytes, isPrimary) {
    var text = text1252(bytes).replace(/\r\n/g, '\n');
    if (isPrimary) {
      primary = text;
      return;
    }
    if (navigator.clipboard && navigator.clipboard.writeText)
      navigator.clipboard.writeText(text).catch(function() {});
  }

  function readClipboard(target) {
    if (!navigator.clipboard || !navigator.clipboard.readText) return;
    navigator.clipboard.readText().then(function(text) {
      events.push({kind: 5, text: text.slice(0, 65536), fields: [0, 0, 0, 0, target, 0]});
    }, function() {});
  }

  // --- Message box ----------------------------------------------------------

  // The text is the game's bytes (Windows-1252); `done` lets the game go on.
  var boxDone = null;
  function messageBox(bytes, title, type, done) {
    dialog.querySelector('.caption').textContent = title;
    dialog.querySelector('.text').textContent = text1252(bytes);
    boxOpen = true;
    boxDone = done;
    dialog.showModal();
    dialog.querySelector('button').focus();
  }
  function messageBoxClosed() {
    if (!boxOpen) return;
    boxOpen = false;
    var done = boxDone;
    boxDone = null;
    if (done) done();
  }
  // Escape cancels the dialog as OK does: the box has no other answer.
  dialog.addEventListener('close', messageBoxClosed);

  // --- Standard streams ------------------------------------------------------

  function write(fd, bytes) {
    if (fd === 1) {
      outputBytes.push(bytes);
      transcript.appendChild(document.createTextNode(text1252(bytes)));
    } else {
      errors.hidden = false;
      errors.appendChild(document.createTextNode(text1252(bytes)));
    }
  }

  function readInput(deliver) {
    state = 'waiting';
    inputReader = deliver;
    setStatus('Press Enter to quit...');
  }

  function ended(code) {
    state = 'ended';
    document.body.dataset.state = 'ended';
    document.body.dataset.exitCode = String(code);
    setStatus('The game has ended.', true);
  }

  function saveTranscript() {
    var blob = new Blob(outputBytes, {type: 'text/plain;charset=windows-1252'});
    var a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = program + '-transcript.txt';
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function() { URL.revokeObjectURL(a.href); }, 0);
  }

  // --- Input ----------------------------------------------------------------

  function takeEvent(polls) {
    stats.polls = polls;
    if (state === 'loading') {
      state = 'running';
      document.body.dataset.state = 'running';
    }
    return events.shift();
  }

  function playing() {
    return state === 'running' && !boxOpen;
  }

  function isPasteKey(e) {
    var v = e.key === 'v' || e.key === 'V';
    return (v && e.ctrlKey && !e.altKey && !e.metaKey) || (e.key === 'Insert' && e.shiftKey);
  }

  function onKey(e) {
    if (boxOpen || state === 'ended' || state === 'loading') return;
    if (state === 'waiting') {
      if (e.type === 'keydown' && e.key === 'Enter') {
        e.preventDefault();
        var deliver = inputReader;
        inputReader = null;
        state = 'reading';
        setStatus('');
        deliver(new Uint8Array([10]));
      }
      return;
    }
    if (!playing()) return;
    // The browser's paste gesture gives the text (the paste event follows).
    if (isPasteKey(e)) return;
    e.preventDefault();
    events.push({kind: e.type === 'keydown' ? 1 : 2, text: e.key, code: e.code,
                 fields: [modifiers(e), 0, 0, 0, 0, 0]});
  }
  document.addEventListener('keydown', onKey, true);
  document.addEventListener('keyup', onKey, true);

  document.addEventListener('paste', function(e) {
    if (!playing()) return;
    e.preventDefault();
    var text = e.clipboardData ? e.clipboardData.getData('text/plain') : '';
    events.push({kind: 3, text: text.slice(0, 65536), fields: [2, 0, 0, 0, 0, 0]});
  });

  // --- Pointer -------------------------------------------------------------
  // Points go to the game in the main window's outer rectangle (the screen
  // element); the core finds the window under them, or the one that holds the
  // pointer while a button is down, which can be beyond the screen.

  var held = 0;  // buttons pressed on the screen, not yet let go (1 << button)

  function screenPoint(e) {
    var r = screen.getBoundingClientRect();
    return [Math.floor(e.clientX - r.left), Math.floor(e.clientY - r.top)];
  }

  function pushPointer(type, e) {
    var p = screenPoint(e);
    events.push({kind: 6, fields: [modifiers(e), p[0], p[1], e.buttons, e.button, type]});
  }

  screen.addEventListener('mousedown', function(e) {
    if (!playing() || menu || e.button > 2) return;
    // No text selection, focus or autoscroll of the browser's own.
    e.preventDefault();
    held |= 1 << e.button;
    pushPointer(1, e);
  });
  document.addEventListener('mouseup', function(e) {
    if (e.button > 2 || !(held & (1 << e.button))) return;
    held &= ~(1 << e.button);
    if (!playing()) return;
    pushPointer(2, e);
    // The middle button pastes the last selection into the box under it.
    var box = e.target.closest && e.target.closest('.edit');
    if (e.button === 1 && box && !box.classList.contains('read-only') && primary)
      events.push({kind: 5, text: primary, fields: [0, 0, 0, 0, Number(box.dataset.window), 0]});
  });
  document.addEventListener('mousemove', function(e) {
    if (!playing() || menu) return;
    var p = screenPoint(e);
    var inside = p[0] >= 0 && p[1] >= 0 && p[0] < screen.offsetWidth && p[1] < screen.offsetHeight;
    if (inside || held) pushPointer(0, e);
  });
  // The core shows its own menu when the right button is let go.
  screen.addEventListener('contextmenu', function(e) { e.preventDefault(); });
  screen.addEventListener('wheel', function(e) {
    if (!playing() || menu) return;
    e.preventDefault();
    var p = screenPoint(e);
    events.push({kind: 7, fields: [modifiers(e), p[0], p[1], Math.round(e.deltaY), 0, e.deltaMode]});
  }, {passive: false});

  // --- The context menu -------------------------------------------------------
  // Drawn as the core lists it; the game decides the keys, the page reports
  // where the pointer is and what it clicks (kind 8: hover 0, click 1,
  // dismiss 2).

  var menu = null;

  function pushMenu(what, index) {
    events.push({kind: 8, fields: [0, 0, 0, index, 0, what]});
  }

  function menuOpen(items, x, y) {
    menuClose();
    menu = document.createElement('div');
    menu.id = 'context-menu';
    menu.setAttribute('role', 'menu');
    items.forEach(function(item, i) {
      var el = document.createElement('div');
      if (item.separator) {
        el.className = 'menu-separator';
        el.setAttribute('role', 'separator');
      } else {
        var text = text1252(item.bytes);
        el.className = 'menu-item' + (item.enabled ? '' : ' greyed');
        el.setAttribute('role', 'menuitem');
        el.setAttribute('aria-disabled', String(!item.enabled));
        el.dataset.label = text;
        var u = item.underlined;
        if (u >= 0 && u < text.length) {
          el.appendChild(document.createTextNode(text.slice(0, u)));
          var key = document.createElement('u');
          key.textContent = text[u];
          el.appendChild(key);
          el.appendChild(document.createTextNode(text.slice(u + 1)));
        } else {
          el.textContent = text;
        }
      }
      el.dataset.index = String(i);
      menu.appendChild(el);
    });
    document.body.appendChild(menu);
    // Beside the point, kept on the page.
    var r = screen.getBoundingClientRect();
    var left = Math.min(r.left + x + 1, document.documentElement.clientWidth - menu.offsetWidth);
    menu.style.left = window.scrollX + Math.max(0, left) + 'px';
    menu.style.top = window.scrollY + r.top + y + 1 + 'px';
    menu.addEventListener('mousemove', function(e) {
      var el = e.target.closest('[data-index]');
      pushMenu(0, el ? Number(el.dataset.index) : -1);
    });
    menu.addEventListener('mouseleave', function() { pushMenu(0, -1); });
    menu.addEventListener('mousedown', function(e) { e.preventDefault(); e.stopPropagation(); });
    menu.addEventListener('mouseup', function(e) {
      var el = e.target.closest('[data-index]');
      if (el) pushMenu(1, Number(el.dataset.index));
    });
    menu.addEventListener('contextmenu', function(e) { e.preventDefault(); });
  }

  function menuHighlight(index) {
    if (!menu) return;
    for (var el of menu.children) el.classList.toggle('lit', Number(el.dataset.index) === index);
  }

  function menuClose() {
    if (menu) menu.remove();
    menu = null;
  }

  // A press outside the menu dismisses it, and goes nowhere else.
  document.addEventListener('mousedown', function(e) {
    if (!menu || menu.contains(e.target)) return;
    e.preventDefault();
    e.stopPropagation();
    pushMenu(2, -1);
  }, true);

  document.getElementById('close-window').addEventListener('click', function() {
    if (playing()) events.push({kind: 4, fields: [0, 0, 0, 0, 0, 0]});
  });
  document.getElementById('save-transcript').addEventListener('click', saveTranscript);
  // Buttons take no focus from the game.
  for (var button of document.querySelectorAll('.page-button'))
    button.addEventListener('mousedown', function(e) { e.preventDefault(); });

  window.vorlindarPage = {
    takeEvent: takeEvent,
    windowCreated: windowCreated,
    windowDestroyed: windowDestroyed,
    windowShown: windowShown,
    windowTitle: windowTitle,
    editLayout: editLayout,
    editRow: editRow,
    scrollBar: scrollBar,
    copy: copy,
    readClipboard: readClipboard,
    messageBox: messageBox,
    menuOpen: menuOpen,
    menuHighlight: menuHighlight,
    menuClose: menuClose,
    ended: ended,
    write: write,
    readInput: readInput,
    // For tools and tests: where the game is, and figures of the page.
    state: function() {
      return {state: state, pending: events.length, polls: stats.polls, messageBox: boxOpen,
              menu: !!menu};
    },
    stats: function() { return Object.assign({}, stats); },
    primarySelection: function() { return primary; },
    transcriptBytes: function() {
      var n = 0;
      for (var b of outputBytes) n += b.length;
      var all = new Uint8Array(n), at = 0;
      for (var b2 of outputBytes) {
        all.set(b2, at);
        at += b2.length;
      }
      return all;
    },
  };

  // The shipped face loads with the program instead of at the first text
  // laid out in it, so that the banner seldom shows in a stand-in font.
  if (document.fonts && document.fonts.load)
    document.fonts.load('16px "Vorlindar Mono"').catch(function() {});

  window.Module = {
    locateFile: function(path) { return path; },
    print: function() {},
    printErr: function(text) { write(2, new TextEncoder().encode(text + '\n')); },
  };
  var script = document.createElement('script');
  script.src = program + '.js';
  document.body.appendChild(script);
})();
