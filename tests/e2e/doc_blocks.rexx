/* Every code block of README.md and docs/guide.md that a reader runs, run
   as it stands, each in a process of its own, on files other programs
   write (made here with SoX). The blocks are taken from the documents
   themselves, by their fences: a block fenced `rexx` runs under regina,
   one fenced `sh` under bash (its output sorted, since the jobs of a
   batch end in any order); `text` and `cpp` blocks show output and
   patterns, and the README's `sh` blocks build and install the package,
   which tests/doc_commands.sh does for scripts/test.sh. A REXX block is
   one of three kinds:
   - a script (it loads the package): run as it is;
   - routines (its first statement is a label): added after every script
     and fragment of the same document, as a reader copies them in;
   - a fragment: run after the package is loaded and three tracs of
     n = 132300 samples (3 s) are made, p and a holding 440 Hz and b
     660 Hz at 0.5; the peaks of the three are said after it.
   Each is named by its place among the document's blocks (their count
   from the top, the text between them free to change). The batch over
   several machines runs with GNU parallel's ssh replaced
   by a stand-in that takes each machine for a folder of its own, the
   login's home this folder. What the
   blocks write is read back. */
parse source . . me
top = left(me, lastpos('/tests/e2e/', me))
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
call testfiles
address system 'ln -s "'top'examples" examples'
call sox '-n -r 44100 -b 16 -c 2 -t wavpcm plain.wav synth 1 sine 440 sine 550 vol 0.5'
call sox '-n -r 44100 -b 16 -c 2 -t wavpcm song.wav synth 1 sine 330 sine 440 vol 0.4'
call sox '-n -r 48000 -b 24 -c 2 take.flac synth 1 sine 220 sine 330 vol 0.5'
call sox '-n -r 48000 -b 24 -c 2 in.flac synth 1 sine 440 vol 0.9'
call sox '-n -r 44100 -b 16 -c 1 one.wav synth 4 sine 440 vol 0.5'
call sox '-n -r 48000 -b 16 -c 2 two.flac synth 3 sine 660 vol 0.5'
address system 'cp rec48.wav in.wav && mkdir -p recordings && cp plain.wav recordings/a.wav',
  '&& cp rec48.wav recordings/b.wav && cp old8.wav recordings/c.wav && cp take.flac recordings/d.flac'
call fakessh

call run 'README.md'
call readback 'out.flac'
call run 'docs/guide.md'
call readback 'a440.wav', 'take-hp.flac', 'out.wav', 'song-loud.flac', 'voice-echo.wav',,
              'both.flac'
address system 'ls normalised recordings converted' with output stem done.
files = ''
dir = ''
do k = 1 to done.0
  if right(done.k, 1) = ':' then dir = left(done.k, length(done.k) - 1)'/'
  else if dir \= 'recordings/' | pos('-norm.', done.k) > 0 then
    if done.k \= '' then call readback dir || done.k
end
address system 'ls remotes/studio1 remotes/studio2'
call WavDropFuncs
exit 0

/* run doc: every block of the document, in order. */
run:
  parse arg doc
  path = top || doc
  b = 0; inside = 0; routines = ''
  do while lines(path) > 0
    line = linein(path)
    if \inside then do
      fence = strip(line, 'L')
      if left(fence, 3) \= '```' then iterate
      inside = 1
      indent = length(line) - length(fence)
      b = b + 1
      lang.b = strip(substr(fence, 4))
      text.b = ''
      iterate
    end
    if strip(line) = '```' then do
      inside = 0
      if lang.b = 'rexx' then do
        kind.b = kind(text.b)
        if kind.b = 'routines' then routines = routines || text.b
      end
      iterate
    end
    text.b = text.b || substr(line, indent + 1) || '0a'x
  end
  call stream path, 'c', 'close'
  do k = 1 to b
    select
      when lang.k = 'rexx' & kind.k = 'script' then
        call rexx doc, k, text.k || '0a'x || 'exit' || '0a'x || routines
      when lang.k = 'rexx' & kind.k = 'fragment' then
        call rexx doc, k, prelude() || text.k || '0a'x ||,
          "say '-- peaks after it: p' WavPeak(p, n)', a' WavPeak(a, n)', b' WavPeak(b, n)" ||,
          '0a'x || 'exit' || '0a'x || routines
      when lang.k = 'rexx' then
        say '==' doc 'block' k': routines, added to its scripts and fragments'
      when lang.k = 'sh' & doc = 'README.md' then
        say '==' doc 'block' k': commands run by tests/doc_commands.sh'
      when lang.k = 'sh' then call shell doc, k
      otherwise say '==' doc 'block' k': shown, not run ('lang.k')'
    end
  end
  return

/* kind(text): 'routines' when the first statement is a label, 'script'
   when it loads the package, else 'fragment'. */
kind: procedure
  parse arg text
  comment = 0
  do while text \= ''
    parse var text line '0a'x text
    line = strip(line)
    if comment then do
      comment = pos('*/', line) = 0
      iterate
    end
    if left(line, 2) = '/*' then do
      comment = pos('*/', line) = 0
      iterate
    end
    if line = '' then iterate
    if right(word(line, 1), 1) = ':' then return 'routines'
    leave
  end
  if pos('RxFuncAdd', arg(1)) > 0 then return 'script'
  return 'fragment'

prelude:
  return "call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'" || '0a'x ||,
         'call WavLoadFuncs' || '0a'x ||,
         'n = 132300; p = WavAllocTrac(n); a = WavAllocTrac(n); b = WavAllocTrac(n)' || '0a'x ||,
         'call WavSinOsc p, n, 440, 0.5; call WavSinOsc a, n, 440, 0.5' || '0a'x ||,
         'call WavSinOsc b, n, 660, 0.5' || '0a'x

/* rexx doc, k, program: runs the program as a script of its own. */
rexx:
  parse arg doc, k, program
  file = 'doc_block_'k'.rexx'
  call put file, program
  say '==' doc 'block' k': a' kind.k
  trace off                            /* an exit status is no failure here */
  address system 'regina ./'file
  say '-- exit' rc
  return

/* shell doc, k: runs the block under bash, its output sorted. */
shell:
  parse arg doc, k
  file = 'doc_block_'k'.sh'
  call put file, text.k
  say '==' doc 'block' k': commands'
  trace off
  address system 'bash -e' file '>' file'.log 2>&1'
  status = rc
  address system 'LC_ALL=C sort' file'.log'
  say '-- exit' status
  return

/* fakessh: a stand-in for ssh, for GNU parallel (PARALLEL_SSH): each
   machine is a folder under remotes/, where the command runs through the
   shell as if logged in there. */
fakessh:
  here = directory()
  call put 'fake_ssh',,
    '#!/bin/sh' || '0a'x ||,
    'while [ $# -gt 0 ]; do' || '0a'x ||,
    '  case $1 in' || '0a'x ||,
    '    -[lpoSFicmebDLRwJEOQW]) shift 2 ;;' || '0a'x ||,
    '    -*) shift ;;' || '0a'x ||,
    '    *) break ;;' || '0a'x ||,
    '  esac' || '0a'x ||,
    'done' || '0a'x ||,
    'host=${1#*@}' || '0a'x ||,
    'shift' || '0a'x ||,
    '[ "${1:-}" = -- ] && shift' || '0a'x ||,
    'mkdir -p "'here'/remotes/$host"' || '0a'x ||,
    'cd "'here'/remotes/$host" && HOME=$PWD exec sh -c "$*"' || '0a'x
  address system 'chmod +x fake_ssh'
  call value 'PARALLEL_SSH', here'/fake_ssh', 'ENVIRONMENT'
  /* GNU parallel runs a job through $SHELL (none set: the job does not
     run) and sends files to the remote login's home, which it takes from
     $HOME: both are given here, since a CI runner may set neither. */
  call value 'SHELL', '/bin/sh', 'ENVIRONMENT'
  call value 'HOME', here, 'ENVIRONMENT'
  return

sox:
  address system 'sox -D -V1 -R' arg(1)
  return
