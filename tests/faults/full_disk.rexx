/* Every writer on a disk that fills while it writes: a tmpfs of 16 pages
   (full_disk.sh mounts it in a namespace of the test's own) filled so that
   0, 1, 2 ... pages are left, until the new file fits. Each failure must
   answer the writer's failure status with the system's reason and leave
   the old file byte for byte as it was, or no file where there was none,
   and no temporary file; the first write that fits leaves exactly the file
   the same call writes on a disk with room (an Ogg file, Vorbis or Opus:
   the same samples, as its stream's serial number is drawn at random).
   Each write runs in a child interpreter, whose error block is judged
   here, not printed. */
parse arg role writer file .
if role = 'CHILD' then signal child
parse source . . me
disk = value('ONDUL_FULL_DISK', , 'ENVIRONMENT')
/* Filling any other disk would fill a real one. */
address system 'stat -f -c %b' disk with output stem blocks.
if disk = '' | blocks.0 \= 1 | \datatype(blocks.1, 'W') then blocks.1 = 0
if blocks.1 < 1 | blocks.1 > 16 then do
  say 'ONDUL_FULL_DISK must name a tmpfs of 64 KiB, not' disk
  exit 1
end
room = directory()
address system 'regina' me 'CHILD WavWriteMono' room'/old 1000 OLD' with output stem made.
old = whole(room'/old')
if length(old) \= 2044 then say 'no old file:' made.1

writers = 'WavWriteMono WavWriteStereo WAV AIFF FLAC OGG OPUS MP3 AU CAF W64 RF64'
do w = 1 to words(writers)
  writer = word(writers, w)
  reason = 'No space left on device.'
  if left(writer, 3) = 'Wav' then reason = 'error close file'
  call write writer, room'/want'
  want = written(room'/want', writer)
  do with_old = 1 to 0 by -1
    failures = 0
    answers = ''
    do free = 0 to 16
      address system 'rm -f' disk'/*'
      if with_old then call whole disk'/file', old
      address system 'avail=$(stat -f -c %a' disk') && [ $avail -le 16 ] &&',
        'head -c $(((avail -' free') * 4096)) /dev/zero >' disk'/filler 2>/dev/null; true'
      answer = write(writer, disk'/file')
      /* Nothing but the file and the filler (listed into a file: Regina's
         output stems trip the address sanitizer on this listing). */
      address system 'ls -A' disk '| grep -vx -e file -e filler >' room'/left; true'
      if stream(room'/left', 'c', 'query size') > 0 then
        say writer 'left' linein(room'/left') 'with' free 'pages free'
      call stream room'/left', 'c', 'close'
      if answer = 0 then do
        if written(disk'/file', writer) \== want then say writer 'wrote another file'
        leave
      end
      failures = failures + 1
      if wordpos(answer, answers) = 0 then answers = answers answer
      if pos(reason, block) = 0 then say writer 'answered' answer 'with' block
      if with_old & whole(disk'/file') \== old then
        say writer 'lost the old file with' free 'pages free'
      if \with_old & stream(disk'/file', 'c', 'query exists') \= '' then
        say writer 'left a file with' free 'pages free'
    end
    if with_old then what = 'over a file'
    else what = 'as a new file'
    say left(writer, 14) left(what, 13) 'failed' right(failures, 2) 'times,',
      'answering' strip(answers)', then wrote the file'
  end
end
exit

/* write(writer, file): the child's answer, its block into block. */
write: procedure expose me answer block
  parse arg writer, file
  address system 'regina' me 'CHILD' writer file with output stem out.
  block = ''
  do i = 1 to out.0 - 1
    block = block strip(out.i)
  end
  last = out.0
  answer = 'nothing'
  if last > 0 then parse var out.last 'answer' answer
  answer = strip(answer)
  return answer

/* written(file, writer): what the file holds, for an Ogg file its samples
   (decoded by a child into a WAV file beside the disk). */
written: procedure expose me room
  parse arg file, writer
  if writer \= 'OGG' & writer \= 'OPUS' then return whole(file)
  address system 'regina' me 'CHILD DECODE' file room'/decoded.wav' with output stem out.
  return whole(room'/decoded.wav')

/* whole(file [, contents]): the whole contents of the file ('' when there
   is none), or a file of these contents made. */
whole: procedure
  parse arg file, contents
  if arg() = 2 then do
    call charout file, contents
    call stream file, 'c', 'close'
    return contents
  end
  if stream(file, 'c', 'query exists') = '' then return ''
  contents = charin(file, 1, stream(file, 'c', 'query size'))
  call stream file, 'c', 'close'
  return contents

child:
  /* Each function on its own, so that the child prints no banner. */
  names = 'WavAllocTrac WavWhiteNoiseOsc WavTestOsc WavWriteMono WavWriteStereo WavExport',
    'WavImport'
  do f = 1 to words(names)
    call RxFuncAdd word(names, f), 'Ondul', word(names, f)
  end
  parse arg . . . frames kind
  n = 10000
  if kind = 'OLD' then n = frames
  l = WavAllocTrac(n)
  r = WavAllocTrac(n)
  if kind = 'OLD' then call WavTestOsc l, n, 0.25
  else do
    call WavWhiteNoiseOsc l, n, 0.5
    call WavWhiteNoiseOsc r, n, 0.5
  end
  select
    when writer = 'DECODE' then
      say 'answer' WavImport(file, l, r) WavWriteStereo(frames, l, r, n)
    when writer = 'WavWriteMono' then say 'answer' WavWriteMono(file, l, n)
    when writer = 'WavWriteStereo' then say 'answer' WavWriteStereo(file, l, r, n)
    otherwise say 'answer' WavExport(file, l, r, n, writer)
  end
  exit
