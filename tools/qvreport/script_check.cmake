# Runs qvreport with a template whose script writes its Senders into memos, and reads
# the PDF back: the before-print Sender is the memo, the chart event's Sender the chart.
include(${CMAKE_CURRENT_LIST_DIR}/pdf_check.cmake)
qvreport_pdf(1 text --csv ${CSV} --rows Cliente --measures Importe)
expect_texts("${text}" "Nombre: MemoDelTitulo" "Sender es el Chart del objeto")
